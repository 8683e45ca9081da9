#pragma once

// What the dining suites share: a session on a school of their own (group_fixture.h,
// person_fixture.h) and the weighing rows as lines of shortest decimals.
#include "decimal_text.h"
#include "test_database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace yb::test {

struct DiningFixture : SessionFixture {
    DiningFixture(const QString& tag, bool (*add_school)(Sql&))
        : SessionFixture(tag)
        , m_add_school(add_school) {}
    bool open() {
        if (!open_session() || !m_add_school(s))
            return false;
        dm.refresh_session_settings();
        return true;
    }
    // Each row of the query as its values (shortest decimals) joined by spaces.
    QStringList lines(const QString& statement, const Binds& binds) {
        QStringList out;
        QSqlQuery q = s.query(statement, binds);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << shortest_decimal(q.value(i).toString());
            out << cells.join(QLatin1Char(' '));
        }
        return out;
    }

private:
    bool (*m_add_school)(Sql&);
};

} // namespace yb::test
