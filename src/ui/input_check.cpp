/*
 * Reads and checks dialog inputs and fills drop-down lists from database tables. check_input reads
 * a control's text through control_text, passes it to check_text and shows any message returned.
 * The two fill functions clear the list, run a query and add one column of each row while the
 * connection reports success.
 */
#include "input_check.h"

#include "dm.h"
#include "prompt.h"
#include "sql.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

namespace yb {

// Null and any other kind of control give an empty text.
QString control_text(const QWidget* control) {
    if (auto e = qobject_cast<const QLineEdit*>(control))
        return e->text();
    if (auto c = qobject_cast<const QComboBox*>(control))
        return c->currentText();
    if (auto p = qobject_cast<const QPlainTextEdit*>(control))
        return p->toPlainText();
    if (auto t = qobject_cast<const QTextEdit*>(control))
        return t->toPlainText();
    return {};
}

bool check_input(QWidget* control, int max_length, bool allow_empty, const QString& caption) {
    // A missing, hidden or disabled field passes without a check.
    if (!control || control->isHidden() || !control->isEnabled())
        return true;
    const QString message = check_text(control_text(control), max_length, allow_empty, caption);
    if (message.isEmpty())
        return true;
    prompt().message(message);
    control->setFocus();
    return false;
}

void fill_class_names(QComboBox* list, Sql& sql) {
    list->clear();
    list->addItem(QString());
    QSqlQuery q = sql.query(QStringLiteral("select * from  class_setup  order by id "));
    // ok() is tested on every step, so a failed query leaves only the empty entry.
    while (sql.ok() && q.next())
        list->addItem(q.value(QStringLiteral("cname")).toString());
    list->setCurrentIndex(0);
}

void fill_choice_list(QComboBox* list, Sql& sql, const QString& table, const QString& order_column,
                      const QString& value_column) {
    // The names are pasted into the SQL text, so each must be a plain identifier; "class_setup"
    // passes, while a name with a space or semicolon leaves the list empty without any query.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    list->clear();
    for (const QString& name : {table, order_column, value_column})
        if (!identifier.match(name).hasMatch())
            return;
    QSqlQuery q = sql.query(QStringLiteral("select * from ") + table + QStringLiteral(" order by ") +
                            order_column + QStringLiteral(" asc "));
    while (sql.ok() && q.next())
        list->addItem(q.value(value_column).toString());
    // An empty result leaves the list with no selection.
    if (list->count() > 0)
        list->setCurrentIndex(0);
}

} // namespace yb
