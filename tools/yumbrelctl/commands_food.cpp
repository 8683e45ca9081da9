#include "ctl.h"
#include "spell_code.h"

namespace yb {

QList<CtlCommand> food_commands() {
    return {
        {QStringLiteral("spell"), QStringLiteral("spell TEXT"),
         [](Ctl& c, const QStringList& a) {
             if (a.isEmpty())
                 return c.usage(QStringLiteral("spell TEXT"));
             // Words of a text given unquoted: blanks give nothing in a spell code anyway.
             c.out() << make_spell_code(a.join(QLatin1Char(' '))) << Qt::endl;
             return 0;
         }},
    };
}

YB_CTL_COMMANDS(food_commands);

} // namespace yb
