/*
 * A two-tab dialog for sharing dishes with the platform. The local tab lists food_m_a and uploads
 * the ticked dishes; the platform tab lists the cached public_food_m_a, deletes the ticked dishes
 * on the platform, and refreshes the cache. Each DishPickList asks for a reload through
 * filter_changed, and the window reloads it with a fresh Sql from TDM1. Every service action first
 * passes service_ready, runs its blocking call under a busy cursor, and reports the outcome on the
 * tab's status label and in prompts.
 */
#include "dish_upload_window.h"

#include "buttons.h"
#include "dish_pick_list.h"
#include "dm.h"
#include "platform_dishes.h"
#include "prompt.h"
#include "service_actions.h"
#include "service_client.h"

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace yb {

namespace {

QString refused_text(const ServiceReply& r) {
    const QString msg = r.tag(QStringLiteral("msg"));
    // A refusal without a msg tag falls back to "应答代码 " followed by the answer code.
    return msg.isEmpty() ? QStringLiteral("应答代码 ") + r.code : msg;
}

} // namespace

DishUploadWindow::DishUploadWindow(TDM1& dm, SharingServices services, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_services(std::move(services)) {
    setObjectName(QStringLiteral("DishUploadWindow"));
    setWindowTitle(QStringLiteral("餐品上传"));
    resize(1100, 680);

    m_tabs = new QTabWidget(this);

    // The school's dishes.
    auto* local_page = new QWidget(m_tabs);
    m_local = new DishPickList(
        QStringLiteral("food_m_a"),
        {{QStringLiteral("BH"), QStringLiteral("编号")},
         {QStringLiteral("CNAME"), QStringLiteral("餐品名称")},
         {QStringLiteral("CATNAME"), QStringLiteral("关键词")},
         {QStringLiteral("PYM"), QStringLiteral("拼音码")},
         {QString(), QStringLiteral("材料清单")}},
        true, [](Sql& sql, int bh, const QString&) { return dish_ingredients_json(sql, bh); }, local_page);
    m_local->setObjectName(QStringLiteral("local_dishes"));
    m_local_status = new QLabel(local_page);
    m_local_status->setObjectName(QStringLiteral("local_status"));
    auto* local_bar = new QHBoxLayout;
    local_bar->addWidget(m_local_status, 1);
    local_bar->addWidget(make_button(this, local_page, QStringLiteral("上传&U"), QStringLiteral("upload"),
                                     &DishUploadWindow::upload));
    auto* local_layout = new QVBoxLayout(local_page);
    local_layout->addWidget(m_local, 1);
    local_layout->addLayout(local_bar);
    m_tabs->addTab(local_page, QStringLiteral("本地餐品&L"));

    // The platform's dishes, as cached.
    auto* platform_page = new QWidget(m_tabs);
    m_platform = new DishPickList(QStringLiteral("public_food_m_a"),
                                  {{QStringLiteral("BH"), QStringLiteral("平台编号")},
                                   {QStringLiteral("CNAME"), QStringLiteral("餐品名称")},
                                   {QStringLiteral("CATNAME"), QStringLiteral("关键词")},
                                   {QStringLiteral("PYM"), QStringLiteral("拼音码")},
                                   {QStringLiteral("DETIAL"), QStringLiteral("食材清单")}},
                                  true, {}, platform_page);
    m_platform->setObjectName(QStringLiteral("platform_dishes"));
    m_platform_status = new QLabel(platform_page);
    m_platform_status->setObjectName(QStringLiteral("platform_status"));
    auto* platform_bar = new QHBoxLayout;
    platform_bar->addWidget(m_platform_status, 1);
    platform_bar->addWidget(make_button(this, platform_page, QStringLiteral("更新本地缓存"),
                                        QStringLiteral("refresh_cache"), &DishUploadWindow::refresh_cache));
    platform_bar->addWidget(make_button(this, platform_page, QStringLiteral("删除&C"),
                                        QStringLiteral("delete"), &DishUploadWindow::delete_platform_dishes));
    auto* platform_layout = new QVBoxLayout(platform_page);
    platform_layout->addWidget(m_platform, 1);
    platform_layout->addLayout(platform_bar);
    m_tabs->addTab(platform_page, QStringLiteral("平台餐品&N"));

    // Both lists share the chooser from the services bundle; when the bundle has none, it returns
    // nullopt and the keywords stay as they were.
    for (DishPickList* list : {m_local, m_platform})
        list->choose_keywords = [this](const QString& text) -> std::optional<QString> {
            return m_services.choose_keywords ? m_services.choose_keywords(this, text) : std::nullopt;
        };
    connect(m_local, &DishPickList::filter_changed, this, &DishUploadWindow::reload_local);
    connect(m_platform, &DishPickList::filter_changed, this, &DishUploadWindow::reload_platform);

    auto* close = make_button(this, QStringLiteral("关闭&C"), QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    if (QLabel* note = make_standalone_note(m_services, this))
        layout->addWidget(note);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(button_row({close}));

    // Both lists load once here; after that, only filter changes and the actions below reload
    // them.
    reload_local();
    reload_platform();
}

bool DishUploadWindow::service_ready() {
    // Every service action starts here: with no client, or a client that is not configured, the
    // user gets the needs-service message and nothing is sent.
    if (m_services.service && m_services.service->configured())
        return true;
    prompt().message(needs_service_message());
    return false;
}

void DishUploadWindow::reload_local() {
    Sql sql = m_dm.sql();
    (void)m_local->load(sql);
}

void DishUploadWindow::reload_platform() {
    Sql sql = m_dm.sql();
    (void)m_platform->load(sql);
}

void DishUploadWindow::upload() {
    if (!service_ready())
        return;
    const QList<int> bhs = m_local->ticked();
    if (bhs.isEmpty()) {
        prompt().message(QStringLiteral("请勾选要上传的餐品"));
        return;
    }
    Sql sql = m_dm.sql();
    // The category document is read once per window and kept; it is read again only while an
    // earlier read failed and left m_have_categories false.
    if (!m_have_categories) {
        m_category_document = category_document(sql);
        m_have_categories = sql.ok();
    }
    QString error;
    // The document is built before any tick is cleared, so a build error leaves the ticks as they
    // were.
    const std::optional<QString> document = dish_upload_document(sql, bhs, &error);
    if (!document) {
        prompt().message(QStringLiteral("出现错误:  ") + error);
        return;
    }
    QList<int> sent_rows;
    // The ticks are cleared before sending, and sent_rows remembers them so a failed upload can
    // restore them. The row indices stay valid because the list is not reloaded in between.
    for (int row = 0; row < m_local->row_count(); ++row)
        if (m_local->is_ticked(row)) {
            sent_rows << row;
            m_local->set_ticked(row, false);
        }
    m_local_status->setText(QStringLiteral("正在上传处理中..."));
    // repaint() draws the label at once, because the blocking call below keeps the event loop from
    // doing it.
    m_local_status->repaint();
    ServiceReply reply;
    {
        // The busy cursor sits in its own block, so it ends before any message is shown.
        BusyCursor busy;
        reply = upload_food_info(*m_services.service, ServiceIdentity::from(m_dm), m_category_document,
                                 *document);
    }
    if (reply.ok()) {
        m_local_status->setText(QStringLiteral("全部完成"));
        return;
    }
    // Nothing reached the platform: the ticks come back so that the user can send them again.
    for (const int row : sent_rows)
        m_local->set_ticked(row, true);
    // Answer and status failures mean the platform replied and refused, so its own message is
    // shown; any other failure is reported as a network error using reply.error.
    if (reply.failure == ServiceFailure::answer || reply.failure == ServiceFailure::status) {
        m_local_status->setText(QStringLiteral("上传未完成"));
        prompt().message(QStringLiteral("平台未接受上传: ") + refused_text(reply));
        return;
    }
    m_local_status->setText(QString());
    prompt().message(QStringLiteral("网络错误: ") + reply.error + QStringLiteral(" 请稍候再试"));
}

void DishUploadWindow::delete_platform_dishes() {
    if (!service_ready())
        return;
    QList<int> rows;
    QStringList ids;
    // The rows are scanned from the last one up, so rows and ids run in reverse list order; the
    // ids are sent joined by commas, as in "12,7".
    for (int row = m_platform->row_count() - 1; row >= 0; --row)
        if (m_platform->is_ticked(row)) {
            rows << row;
            ids << QString::number(m_platform->bh(row));
        }
    if (ids.isEmpty()) {
        prompt().message(QStringLiteral("请勾选要删除的平台餐品"));
        return;
    }
    m_platform_status->setText(QStringLiteral("正在删除处理中..."));
    m_platform_status->repaint();
    ServiceReply reply;
    {
        BusyCursor busy;
        reply = upload_food_cat_delete_batch(*m_services.service, ServiceIdentity::from(m_dm),
                                             ids.join(QLatin1Char(',')));
    }
    if (reply.failure == ServiceFailure::answer || reply.failure == ServiceFailure::status) {
        // The platform kept its dishes: so does the cache.
        m_platform_status->setText(QStringLiteral("删除未完成"));
        prompt().message(QStringLiteral("平台未接受删除: ") + refused_text(reply));
        return;
    }
    // A failure that is not a refusal is reported as a network error, and the cache is left
    // untouched here as well.
    if (!reply.ok()) {
        m_platform_status->setText(QString());
        prompt().message(QStringLiteral("网络错误: ") + reply.error + QStringLiteral(" 请稍候再试"));
        return;
    }
    m_platform_status->setText(QStringLiteral("全部完成"));
    // The dish numbers are read again from the saved rows, which are still valid because the list
    // has not been reloaded since the scan.
    QList<int> bhs;
    for (const int row : rows)
        bhs << m_platform->bh(row);
    Sql sql = m_dm.sql();
    // The cache is trimmed only after the platform has accepted the deletion; a cache error is
    // shown, but the list is reloaded either way.
    if (!delete_cached_dishes(sql, bhs))
        prompt().message(QStringLiteral("出现错误:  ") + sql.error());
    reload_platform();
}

void DishUploadWindow::refresh_cache() {
    if (!service_ready())
        return;
    Sql sql = m_dm.sql();
    PlatformRefresh r;
    {
        BusyCursor busy;
        r = refresh_platform_dishes(sql, *m_services.service, ServiceIdentity::from(m_dm));
    }
    // The label shows the refreshed count or the fallback notice, and the reload then shows
    // whatever the cache holds in both cases.
    m_platform_status->setText(r.refreshed ? QStringLiteral("本地缓存已更新: %1 个平台餐品").arg(r.dishes)
                                           : QStringLiteral("平台餐品未能更新, 显示的是本地缓存"));
    reload_platform();
}

} // namespace yb
