/*
 * Builds the template-list query from the tag filter text. The text is split into words, and each
 * word becomes a bound "contains" test on `remarks`. The tests are joined by "and" and run over
 * the templates joined to their summary rows.
 */
#include "template_list.h"

#include <QRegularExpression>

namespace yb {

// Example: " spring，Autumn  x" yields SPRING, AUTUMN, X. Runs of commas and blanks produce no
// empty words.
QStringList tag_words(const QString& text) {
    QString t = text.trimmed().toUpper();
    t.replace(QStringLiteral("，"), QStringLiteral(","));
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    return t.split(separators, Qt::SkipEmptyParts);
}

ListQuery template_list_query(const QString& filter) {
    ListQuery q{QStringLiteral("SELECT a.*,b.ENGK,b.kj  from public_food_cookbook_main  a , "
                               "public_food_cookbook_dris b"
                               " WHERE a.sid=b.sid "),
                {}};
    const QStringList words = tag_words(filter);
    // When there are no words, no condition is added and every template with a summary row is
    // listed.
    if (!words.isEmpty()) {
        // Every word as a "contains" test; the LIKE wildcards a user types match themselves.
        QString condition = QStringLiteral(" and (");
        for (int i = 0; i < words.size(); ++i) {
            QString w = words[i];
            // The backslash is doubled first, so the backslashes added for % and _ are not doubled
            // again. For example, a typed "5%" binds as "%5\%%".
            w.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            w.replace(QLatin1Char('%'), QLatin1String("\\%"));
            w.replace(QLatin1Char('_'), QLatin1String("\\_"));
            // With words A and B, the statement gets " and ( ( remarks like :w1) and  ( remarks
            // like :w2) and  1=1 )" and binds w1 = "%A%" and w2 = "%B%". The closing 1=1 absorbs
            // the last "and".
            const QString name = QStringLiteral("w%1").arg(i + 1);
            condition += QStringLiteral(" ( remarks like :") + name + QStringLiteral(") and ");
            q.binds.emplace_back(name, QLatin1Char('%') + w + QLatin1Char('%'));
        }
        q.statement += condition + QStringLiteral(" 1=1 )");
    }
    q.statement += QStringLiteral(" order by a.sid");
    return q;
}

} // namespace yb
