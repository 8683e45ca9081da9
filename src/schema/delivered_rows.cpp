#include "delivered_rows.h"

namespace yb {

namespace {

// Multi-row INSERT IGNORE of (id, name) pairs into `table` with bound values.
DeliveredRows id_name_rows(const QString& table, const QString& name_column, const QStringList& names) {
    DeliveredRows rows;
    rows.exists = QStringLiteral("select 1 from %1 limit 1").arg(table);
    QStringList values;
    for (int i = 0; i < names.size(); ++i) {
        const QString id = QStringLiteral("I%1").arg(i + 1);
        const QString name = QStringLiteral("N%1").arg(i + 1);
        values << QStringLiteral("(:%1, :%2)").arg(id, name);
        rows.binds << qMakePair(id, QVariant(i + 1)) << qMakePair(name, QVariant(names[i]));
    }
    rows.insert =
        QStringLiteral("insert ignore into %1 (id, %2) values ").arg(table, name_column) + values.join(u',');
    return rows;
}

} // namespace

QList<DeliveredRows> delivered_rows() {
    QList<DeliveredRows> out;

    // The school's settings: three meals and two snacks, energy split 30/40/30 over breakfast,
    // lunch and supper, the full reference intake, the 2023 edition; no first-run reset.
    out << DeliveredRows{
        QStringLiteral("select 1 from school_config limit 1"),
        QStringLiteral(
            "insert into school_config (id, default_dris, engstand, m1, m0, n1, n0, d1, d0, m1rate, "
            "m0rate, n1rate, n0rate, d1rate, d0rate, foodkind, init_flag) values (1, :A, :B, '1', "
            "'1', '1', '1', '1', '0', :C, :D, :E, :F, :G, 0, :H, 0)"),
        {{QStringLiteral("A"), 2023},
         {QStringLiteral("B"), 100},
         {QStringLiteral("C"), 25},
         {QStringLiteral("D"), 5},
         {QStringLiteral("E"), 35},
         {QStringLiteral("F"), 5},
         {QStringLiteral("G"), 30},
         {QStringLiteral("H"), QStringLiteral("三餐[早午晚]二点[早午]")}},
    };

    // The dish counter at the value the first-run reset gives it; the other record counters are
    // made on first use and start at 1.
    out << DeliveredRows{
        {},
        QStringLiteral(
            "insert ignore into `sequence` (c_name, current_value, increment) values ('food_m_a', 2000, 1)"),
        {},
    };

    // The one user the database comes with: account admin, password 123456 (to be changed at once
    // in 账号更改; the README says so). No security answer yet, so the forgotten-password path is
    // closed until the user sets one.
    out << DeliveredRows{
        QStringLiteral("select 1 from school_user limit 1"),
        QStringLiteral(
            "insert into school_user (username, loginname, loginpass, login_question, login_answer)"
            " values (:A, :B, :C, :D, '')"),
        {{QStringLiteral("A"), QStringLiteral("保健医生")},
         {QStringLiteral("B"), QStringLiteral("admin")},
         {QStringLiteral("C"),
          QStringLiteral(
              "pbkdf2-sha256$100000$ifd5XjdgoVv1N5P7ADNPBw==$LOwo4JOUQprhubVmiCl8EYQhp7pHRj2tFB7Ovhde9jE=")},
         {QStringLiteral("D"), QStringLiteral("我的手机后四位是")}},
    };

    // Everyday categories a kitchen buys by (no name is part of another: the priced-food list
    // selects a category by "contains").
    out << id_name_rows(QStringLiteral("supply_cat"), QStringLiteral("foodcat"),
                        {QStringLiteral("粮油"), QStringLiteral("蔬菜"), QStringLiteral("水果"),
                         QStringLiteral("畜肉"), QStringLiteral("禽蛋"), QStringLiteral("水产"),
                         QStringLiteral("豆制品"), QStringLiteral("奶制品"), QStringLiteral("干货"),
                         QStringLiteral("调料"), QStringLiteral("其他")});

    out << id_name_rows(QStringLiteral("help_class"), QStringLiteral("name"),
                        {QStringLiteral("入门指南"), QStringLiteral("食谱与营养分析"),
                         QStringLiteral("儿童与体检"), QStringLiteral("系统维护"),
                         QStringLiteral("常见问题")});
    return out;
}

} // namespace yb
