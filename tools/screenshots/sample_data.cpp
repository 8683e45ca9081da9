/*
 * Builds the sample school and its menu for the screenshot run. make_sample_school updates
 * school_config and creates a menu from the boy, age 4, 2023 reference row. It then writes five
 * days of dishes into food_cookbook_a, each with its foods in food_cookbook_b, and both tables
 * share the dish number BH. day_dishes gives each day's eight dishes, and sample_run carries out
 * every statement, printing any failure without stopping.
 */
#include "sample_data.h"

#include "dm.h"
#include "menu_model.h"
#include "spell_code.h"

#include <QStringList>

namespace yb {

namespace {

struct Food {
    const char* id;
    const char* name;
    int grams;
};
struct Dish {
    const char* meal;
    const char* name;
    std::vector<Food> foods;
};

// One week: the same shape each day, with a different main dish.
std::vector<Dish> day_dishes(int day) {
    const Food rice{"012001", "稻米（代表值）", 60};
    const Food egg{"111101", "鸡蛋（代表值）", 35};
    const Food milk{"101101", "纯牛奶（代表值，全脂）", 150};
    const Food millet{"015101", "小米", 15};
    const Food tomato{"043119", "番茄[西红柿]", 60};
    const Food greens{"045120", "小白菜[青菜]", 50};
    const Food tofu{"031301", "豆腐（代表值）", 30};
    const Food apple{"061101", "苹果（代表值）", 80};
    const Food noodles{"011305", "面条（生，代表值）", 50};
    const Food pork{"081101", "猪肉（代表值，fat30g）", 25};
    const Food chicken{"091112", "鸡胸脯肉", 30};
    const Food fish{"121203", "带鱼[白带鱼、刀鱼]", 35};
    const Food spinach{"045301", "菠菜（鲜）[赤根菜]", 40};
    const Food carrot{"041201", "胡萝卜（红）[金笋，丁香胡萝卜]", 30};
    const Food potato{"021101", "马铃薯[土豆、洋芋]", 40};
    const Food banana{"065031", "香蕉（红皮）（海南）", 80};
    const std::vector<Dish> mains = {
        {"午餐", "番茄炒蛋", {tomato, egg}},  {"午餐", "胡萝卜烧鸡丁", {carrot, chicken}},
        {"午餐", "红烧带鱼", {fish}},         {"午餐", "土豆烧肉", {potato, pork}},
        {"午餐", "菠菜炒蛋", {spinach, egg}},
    };
    return {
        {"早餐", "小米粥", {millet}},
        {"早餐", "蒸鸡蛋", {egg}},
        {"早点", "牛奶", {milk}},
        {"午餐", "米饭", {rice}},
        mains[(day - 1) % mains.size()],
        {"午餐", "青菜豆腐汤", {greens, tofu}},
        {"午点", day % 2 ? "苹果" : "香蕉", {day % 2 ? apple : banana}},
        {"晚餐", "肉末青菜面", {noodles, pork, greens}},
    };
}

} // namespace

// A failed statement prints the Sql error and the run goes on, so one bad row does not stop the
// pictures.
void sample_run(Sql& sql, const QString& statement, const Binds& binds) {
    if (!sql.run(statement, binds))
        qWarning("sample data: %s", qPrintable(sql.error()));
}

int make_sample_school(TDM1& dm, const QDate& monday) {
    Sql sql = dm.sql();
    sample_run(sql, QStringLiteral(
                        "update school_config set school_name='阳光实验幼儿园', doctor='李医生', city='北京',"
                        " user_type='企业', school_kind='幼儿园【学龄前】'"));
    dm.refresh_session_settings();
    // Takes the "called" value of the 2023 reference row for a four-year-old boy and passes it to
    // create_menu as text.
    const QVariant dris =
        sql.value(QStringLiteral("select called from dris_v2 where st_year=2023 and AGE=4 and sex='男'"));
    const int sid = create_menu(dm, {QStringLiteral("秋季第一周食谱"), dris.toString(), monday}, nullptr);
    // A menu number of 0 or less returns 0, and no dishes are written.
    if (sid <= 0)
        return 0;
    // BH keeps counting across the whole week: eight dishes a day give BH 1 to 40. Each food row
    // takes the BH of its dish.
    int bh = 1;
    for (int day = 1; day <= 5; ++day)
        for (const Dish& d : day_dishes(day)) {
            sample_run(
                sql,
                QStringLiteral("insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY, SDATE) values "
                               "(:A, :B, :C, :D, :E, :F)"),
                {{QStringLiteral("A"), sid},
                 {QStringLiteral("B"), bh},
                 {QStringLiteral("C"), QString::fromUtf8(d.meal)},
                 {QStringLiteral("D"), QString::fromUtf8(d.name)},
                 {QStringLiteral("E"), day},
                 {QStringLiteral("F"), monday}});
            for (const Food& f : d.foods)
                sample_run(
                    sql,
                    QStringLiteral(
                        "insert into food_cookbook_b (sid, BH, FBH, FFN, W) values (:A, :B, :C, :D, :E)"),
                    {{QStringLiteral("A"), sid},
                     {QStringLiteral("B"), bh},
                     {QStringLiteral("C"), QString::fromLatin1(f.id)},
                     {QStringLiteral("D"), QString::fromUtf8(f.name)},
                     {QStringLiteral("E"), f.grams}});
            ++bh;
        }
    // The dish windows show the starter library a new database comes with.
    return sid;
}

} // namespace yb
