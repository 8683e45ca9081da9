/*
 * Adds three commands that run the platform dish actions without a window: refresh the local cache
 * of platform dishes and categories from the service, copy one cached dish into the school's dish
 * library, and print the upload document for local dishes. Only refresh builds a service client
 * here and requires it to be configured. Argument errors give usage before the session opens.
 */
#include "ctl.h"
#include "dm.h"
#include "platform_dishes.h"
#include "service_actions.h"
#include "service_client.h"

namespace yb {

namespace {

// "更新本地缓存" without a window: the platform dishes and categories into the local cache.
int dishes_refresh(Ctl& c, const QStringList& args) {
    if (!args.isEmpty())
        return c.usage(QStringLiteral("dishes refresh"));
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    const std::shared_ptr<ServiceClient> client = make_service_client(*dm);
    // The service setup is checked before any query, so an unconfigured home fails without
    // touching the cache.
    if (!client->configured())
        return c.fail(needs_service_message());
    Sql sql = dm->sql();
    const PlatformRefresh r = refresh_platform_dishes(sql, *client, ServiceIdentity::from(*dm));
    // A negative result is a hard failure. Otherwise the counts are printed even when no dish list
    // came back, and then the command fails with the cache left unchanged.
    if (r.result < 0)
        return c.fail(QStringLiteral("更新失败: ") + r.error);
    c.out() << "dishes: " << r.dishes << Qt::endl;
    c.out() << "categories: " << r.categories << Qt::endl;
    c.out() << "added categories: " << r.added_categories << Qt::endl;
    if (!r.refreshed)
        return c.fail(QStringLiteral("平台未返回餐品清单 (") + r.error + QStringLiteral("), 本地缓存未变"));
    return 0;
}

// "引入到我的餐品库" without a window: a same-name local dish is replaced.
int dishes_import(Ctl& c, const QStringList& args) {
    bool number = false;
    // Exactly one numeric argument is accepted; anything else leaves `number` false and gives
    // usage.
    const int bh = args.size() == 1 ? args[0].toInt(&number) : 0;
    if (!number)
        return c.usage(QStringLiteral("dishes import BH"));
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    const std::optional<PlatformDish> dish = read_platform_dish(sql, bh);
    if (!dish)
        return c.fail(QStringLiteral("本地缓存中没有编号为 %1 的平台餐品").arg(bh));
    // The local dish with the same name, if there is one, is passed in so the import replaces it.
    const DishImport r = import_platform_dish(*dm, *dish, local_dish_named(sql, dish->name));
    if (!r.ok)
        return c.fail(r.message);
    c.out() << "imported: " << r.bh << Qt::endl;
    // Foods outside the school's food table go to stderr as a warning; the import still counts as
    // done and returns 0.
    if (!r.missing.isEmpty())
        c.err() << "不在本校食物成分表中, 不计入营养素合计: " << r.missing.join(QStringLiteral("、"))
                << Qt::endl;
    return 0;
}

// The upload document of local dishes, exactly as "上传&U" sends it.
int dishes_document(Ctl& c, const QStringList& args) {
    QList<int> bhs;
    for (const QString& a : args) {
        bool number = false;
        // Every argument must be a number, and at least one is required.
        bhs << a.toInt(&number);
        if (!number)
            return c.usage(QStringLiteral("dishes document BH..."));
    }
    if (bhs.isEmpty())
        return c.usage(QStringLiteral("dishes document BH..."));
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    QString error;
    const std::optional<QString> doc = dish_upload_document(sql, bhs, &error);
    if (!doc)
        return c.fail(error);
    c.out() << *doc << Qt::endl;
    return 0;
}

QList<CtlCommand> dishes_commands() {
    return {
        {QStringLiteral("dishes refresh"), QStringLiteral("dishes refresh"), dishes_refresh,
         QStringLiteral("从平台取回推荐餐品和分类到本地缓存 (与\"更新本地缓存\"相同)")},
        {QStringLiteral("dishes import"), QStringLiteral("dishes import BH"), dishes_import,
         QStringLiteral("把缓存中的平台餐品引入到本校餐品库 (与\"引入到我的餐品库\"相同)")},
        {QStringLiteral("dishes document"), QStringLiteral("dishes document BH..."), dishes_document,
         QStringLiteral("显示本校餐品上传到平台时的文档")},
    };
}

} // namespace

YB_CTL_COMMANDS(dishes_commands);

} // namespace yb
