/*
 * Holds the fixed data behind the main window's commands and draws their icons. command_table
 * gives each command a caption and a function key. command_pages groups command names into
 * coloured pages of the command bar, and quick_buttons names the commands behind the top-right
 * buttons. Page and quick-button entries refer to table entries by exact, case-sensitive name, and
 * the main window asserts that each one exists. plain_caption strips accelerators, and
 * command_icon uses it to pick the character it draws.
 */
#include "commands.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace yb {

const std::vector<CommandDef>& command_table() {
    // Built on the first call and kept for the whole run, so references and pointers into it stay
    // valid. Function keys 1 to 8 each belong to exactly one command.
    static const std::vector<CommandDef> table = {
        {"base_config", "基本设置(&B)", 7},
        {"class_periord", "学期班级(&C)", 0},
        {"school_doctor", "保健医生(&D)", 0},
        {"school_boys", "学校人数(&S)", 8},
        {"school_child", "儿童管理(&E)", 0},
        {"leave_child", "离园儿童信息(&L)", 0},
        {"food_des", "食谱设计(&D)", 5},
        {"food_detials", "餐品管理(&L)", 6},
        {"Action1", "带价食材(&C)", 0},
        {"ana_a_one", "新建就餐/分析(&F)", 1},
        {"ana_a_list", "就餐分析列表(&V)", 2},
        {"ANA_P_ONE", "新建就餐/分析(&N)", 3},
        {"ANA_P_LIST", "就餐分析列表(&V)", 4},
        {"exam_manager", "体检管理(&T)", 0},
        {"exam_event", "健康事件(&E)", 0},
        {"view_food_mat", "食物材料(&1)", 0},
        {"view_shcool_boys", "在校人数(&2)", 0},
        {"view_dris", "DRIs数值表(&3)", 0},
        {"view_food_detials", "餐品名单(&4)", 0},
        {"view_food_papers", "食谱清单(&5)", 0},
        {"Action2", "食谱模板(&M)", 0},
        {"view_food_ana_a", "集体就餐及分析(&6)", 0},
        {"view_food_ana_p", "个体就餐及分析(&7)", 0},
        {"view_school_class", "班级学生(&8)", 0},
        {"onlinenotice", "通知信息(&X)", 0},
        {"front_sync", "同步资料(&T)", 0},
        {"db_backup", "数据备份(&M)", 0},
        {"db_restore", "数据恢复(&R)", 0},
        {"onlinehelp", "在线帮助", 0},
        {"onlineqq", "在线客服", 0},
        {"print_setup", "打印设置(&S)", 0},
        {"about", "关于", 0},
        {"Quit", "退出(&X)", 0},
        // Windows that the quick buttons open directly.
        {"dish_recommend", "餐品推荐", 0},
        {"menu_upload", "食谱上传", 0},
        {"dish_upload", "餐品上传", 0},
    };
    return table;
}

const CommandDef* find_command(const QString& name) {
    // Linear search that returns the first exact match, so "ana_a_one" and "ANA_P_ONE" are
    // different commands; an unknown name gives nullptr.
    for (const CommandDef& c : command_table())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

const std::vector<CommandPage>& command_pages() {
    // A page's colour tints the icons of its commands and of any quick button that runs one of
    // them. print_setup, about and Quit sit on no page.
    static const std::vector<CommandPage> pages = {
        {"基础信息",
         {QStringLiteral("base_config"), QStringLiteral("class_periord"), QStringLiteral("school_doctor"),
          QStringLiteral("school_boys"), QStringLiteral("school_child"), QStringLiteral("leave_child")},
         QColor(0x3B, 0x7D, 0xBF)},
        {"食谱管理",
         {QStringLiteral("food_des"), QStringLiteral("food_detials"), QStringLiteral("Action1")},
         QColor(0x2E, 0x9A, 0x6B)},
        {"集体就餐及分析",
         {QStringLiteral("ana_a_one"), QStringLiteral("ana_a_list")},
         QColor(0xE0, 0x8A, 0x2E)},
        {"个体就餐及分析",
         {QStringLiteral("ANA_P_ONE"), QStringLiteral("ANA_P_LIST")},
         QColor(0xD2, 0x5B, 0x5B)},
        {"健康管理(&K)",
         {QStringLiteral("exam_manager"), QStringLiteral("exam_event")},
         QColor(0xC0, 0x4F, 0x8E)},
        {"查看(&V)",
         {QStringLiteral("view_food_mat"), QStringLiteral("view_shcool_boys"), QStringLiteral("view_dris"),
          QStringLiteral("view_food_detials"), QStringLiteral("view_food_papers"), QStringLiteral("Action2"),
          QStringLiteral("view_food_ana_a"), QStringLiteral("view_food_ana_p"),
          QStringLiteral("view_school_class"), QStringLiteral("onlinenotice")},
         QColor(0x5A, 0x6F, 0xC8)},
        {"工具(&T)",
         {QStringLiteral("front_sync"), QStringLiteral("db_backup"), QStringLiteral("db_restore")},
         QColor(0x6B, 0x7B, 0x8C)},
        {"帮助(&H)", {QStringLiteral("onlinehelp"), QStringLiteral("onlineqq")}, QColor(0x1E, 0x9B, 0xB0)},
    };
    return pages;
}

const std::vector<QuickButton>& quick_buttons() {
    // Given from right to left: the main window adds them in reverse after a stretch, so onlineqq
    // ends up rightmost. A leading space in a caption is dropped by trimming, both on the button
    // and in the icon.
    static const std::vector<QuickButton> buttons = {
        {QStringLiteral("onlineqq"), QStringLiteral("在线客服")},
        {QStringLiteral("exam_manager"), QStringLiteral("体检管理")},
        {QStringLiteral("view_food_ana_a"), QStringLiteral("营养分析")},
        {QStringLiteral("Action2"), QStringLiteral("食谱推荐")},
        {QStringLiteral("dish_recommend"), QStringLiteral("餐品推荐")},
        {QStringLiteral("food_des"), QStringLiteral("食谱设计")},
        {QStringLiteral("menu_upload"), QStringLiteral("食谱上传")},
        {QStringLiteral("dish_upload"), QStringLiteral(" 餐品上传")},
    };
    return buttons;
}

QString plain_caption(const QString& caption) {
    QString c = caption;
    // Removes only a trailing "(&" + one character + ")", then any '&' left elsewhere, then outer
    // spaces: "学期班级(&C)" becomes "学期班级" and "DRIs数值表(&3)" becomes "DRIs数值表".
    c.remove(QRegularExpression(QStringLiteral("\\(&.\\)$")));
    c.remove(QLatin1Char('&'));
    return c.trimmed();
}

QIcon command_icon(const QString& caption, const QColor& color, int size) {
    QPixmap pm(size * 2, size * 2); // drawn at twice the size for high-density screens
    // With a device pixel ratio of 2, the pixmap still measures size by size in logical pixels,
    // and the painter coordinates below use that size.
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Inset by one pixel on every side. At the default size of 48, the tile is 46 by 46 with a
    // corner radius of 10.56, and the single centred character is 24 pixels high.
    const QRectF tile(1, 1, size - 2, size - 2);
    QLinearGradient g(tile.topLeft(), tile.bottomRight());
    g.setColorAt(0, color.lighter(118));
    g.setColorAt(1, color.darker(108));
    QPainterPath path;
    path.addRoundedRect(tile, size * 0.22, size * 0.22);
    p.fillPath(path, g);
    p.fillPath(path, QColor(255, 255, 255, 0));
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setBold(true);
    f.setPixelSize(int(size * 0.5));
    p.setFont(f);
    p.setPen(Qt::white);
    const QString text = plain_caption(caption).trimmed();
    p.drawText(tile, Qt::AlignCenter, text.left(1));
    return QIcon(pm);
}

} // namespace yb
