#include "doctor_application_window.h"

#include "buttons.h"
#include "dm.h"
#include "input_check.h"
#include "prompt.h"
#include "service_actions.h"
#include "service_client.h"
#include "web_engine.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace yb {

namespace {

// The editor page: its navigation to "action_load_ok" says that the editor is ready; that
// navigation goes nowhere.
class EditorPage : public QWebEnginePage {
public:
    EditorPage(std::function<void()> on_ready, QObject* parent)
        : QWebEnginePage(parent)
        , m_on_ready(std::move(on_ready)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override {
        if (url.toString().contains(QLatin1String("action_load_ok"))) {
            m_on_ready();
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, is_main_frame);
    }

private:
    std::function<void()> m_on_ready;
};

// `text` as a JavaScript string literal.
QString js_string(const QString& text) {
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2)); // without the array's brackets
}

const QString k_read_dossier =
    QStringLiteral("(function () { try { getContent(); } catch (e) {}"
                   " var e = document.getElementById('uevalue'); return e ? String(e.value) : ''; })()");

} // namespace

DoctorApplicationWindow::DoctorApplicationWindow(TDM1& dm, std::shared_ptr<ServiceClient> service,
                                                 const DoctorRow* row, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_service(std::move(service))
    , m_view_mode(row != nullptr) {
    // The engine here is always a current one: unlike a system browser control, it needs no
    // compatibility setting before the editor page can run, so creating the window sets none.
    web_engine_environment();
    setObjectName(QStringLiteral("doctor_application"));
    setWindowTitle(QStringLiteral("申请/变更 保健医生"));
    setModal(true);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("cname"));
    m_sex = new QComboBox(this);
    m_sex->setObjectName(QStringLiteral("csex"));
    m_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    m_sex->setCurrentIndex(1);
    m_tel = new QLineEdit(this);
    m_tel->setObjectName(QStringLiteral("ctel"));
    m_tel->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_tel));

    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("browser"));
    m_view->setPage(new EditorPage(
        [this] {
            // The page is still busy with the navigation it asked for: its script runs a little later.
            QTimer::singleShot(50, this, &DoctorApplicationWindow::editor_ready);
        },
        m_view));
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (ok)
            m_view->page()->runJavaScript(QStringLiteral(
                "if (document.body) { document.body.scroll = 'no'; document.body.style.border = 'none';"
                " document.body.style.margin = '0px'; }"));
    });

    m_apply = make_button(this, this, QStringLiteral("申请"), QStringLiteral("apply"),
                          &DoctorApplicationWindow::apply);
    m_cancel = make_button(this, this, QStringLiteral("取消"), QStringLiteral("cancel"), &QDialog::reject);
    for (QPushButton* b : {m_apply, m_cancel})
        b->setAutoDefault(false);

    auto* fields = new QHBoxLayout;
    auto add = [&](const QString& caption, QWidget* w, int width) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(w);
        w->setMinimumWidth(width);
        fields->addWidget(l);
        fields->addWidget(w);
        fields->addSpacing(14);
    };
    add(QStringLiteral("姓名"), m_name, 140);
    add(QStringLiteral("性别"), m_sex, 70);
    add(QStringLiteral("手机"), m_tel, 170);
    fields->addStretch(1);
    auto* caption = new QLabel(QStringLiteral("申请资料（简历、资格证书等，可插入图片）"), this);
    caption->setStyleSheet(QStringLiteral("color: #555;"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(caption);
    layout->addWidget(m_view, 1);
    layout->addLayout(button_row({m_apply, m_cancel}));
    resize(980, 700);

    if (m_view_mode) {
        m_name->setText(row->cname);
        m_sex->setCurrentText(row->sex);
        m_tel->setText(row->tel);
        m_dossier = row->memo;
        for (QWidget* w : std::initializer_list<QWidget*>{m_name, m_sex, m_tel})
            w->setEnabled(false);
        m_apply->setText(QStringLiteral("关闭"));
        m_cancel->hide();
    }

    m_close_wait.setSingleShot(true);
    m_close_wait.setInterval(k_close_wait_ms);
    // An editor that stops answering does not keep the window open.
    connect(&m_close_wait, &QTimer::timeout, this, [this] {
        if (m_closing)
            finish_closing(std::nullopt);
    });
}

DoctorApplicationWindow::~DoctorApplicationWindow() {
    // Answers of page scripts still on their way must not reach a window that is going.
    *m_alive = false;
}

void DoctorApplicationWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_navigated)
        return;
    m_navigated = true;
    if (m_service && m_service->configured()) {
        m_view->load(QUrl(m_service->endpoints().edit_index));
        return;
    }
    // Without a service there is no editor: a dossier kept here is still shown, as a page
    // that runs nothing and fetches nothing.
    QWebEngineSettings* s = m_view->page()->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    m_view->setHtml(m_view_mode
                        ? m_dossier
                        : QStringLiteral("<p style='color:#666'>没有设置服务地址，无法在线申请。</p>"));
}

void DoctorApplicationWindow::editor_ready() {
    QString script;
    if (!m_dossier.isEmpty())
        script += QStringLiteral("try { document.getElementById('uevalue').value = ") + js_string(m_dossier) +
                  QStringLiteral("; setContent(); } catch (e) {}");
    if (m_view_mode)
        script += QStringLiteral("try { UE.getEditor('editor').setDisabled('fullscreen'); } catch (e) {}");
    if (script.isEmpty()) {
        m_ready = true;
        return;
    }
    m_view->page()->runJavaScript(script, [this, alive = m_alive](const QVariant&) {
        if (*alive)
            m_ready = true;
    });
}

void DoctorApplicationWindow::read_dossier(std::function<void(const QString&)> then) {
    m_view->page()->runJavaScript(k_read_dossier,
                                  [alive = m_alive, then = std::move(then)](const QVariant& v) {
                                      if (*alive)
                                          then(v.toString());
                                  });
}

void DoctorApplicationWindow::apply() {
    if (m_view_mode) {
        accept();
        return;
    }
    if (m_busy || m_closing)
        return;
    if (!check_input(m_name, 10, false, QStringLiteral("姓名")) ||
        !check_input(m_tel, 20, false, QStringLiteral("手机")))
        return;
    if (!m_ready) {
        prompt().message(QStringLiteral("申请资料编辑器还没有加载完成，请稍候再申请。"));
        return;
    }
    m_busy = true;
    read_dossier([this](const QString& dossier) { send_application(dossier); });
}

void DoctorApplicationWindow::send_application(const QString& dossier) {
    m_busy = false;
    const QString name = m_name->text();
    if (!prompt().ok_cancel(QStringLiteral("确定医生[") + name + QStringLiteral("]信息无误并申请吗?"))) {
        reject();
        return;
    }
    DoctorApplication a{name, m_sex->currentText(), m_tel->text(), dossier};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ServiceReply reply = apply_new_doctor(*m_service, ServiceIdentity::from(m_dm), a);
    QApplication::restoreOverrideCursor();
    if (!reply.message.isEmpty())
        prompt().message(reply.message); // "发生错误: " and the network's words
    // Only a whole answer with status 200 and CODE 0 is an accepted application.
    int result = doctor_application_result(reply);
    if (!reply.ok() && result == 0)
        result = -1;
    if (result != 0) {
        prompt().message(QStringLiteral("申请发生错误:") + reply.tag(QStringLiteral("MSG")));
        return;
    }
    // The service has the application now: whatever happens to the local row, its pictures stay.
    m_applied = true;
    Sql sql = m_dm.sql();
    if (!record_application(sql, a.cname, a.csex, a.ctel, a.cinfo, reply.tag(QStringLiteral("id"))))
        prompt().message(QStringLiteral("保存失败: ") + sql.error());
    accept();
}

void DoctorApplicationWindow::done(int r) {
    if (m_closing)
        return; // already waiting for the dossier
    // Pictures inserted into a dossier that was never sent are dropped by the service; the
    // dossier can only be read from an editor that said it was ready.
    if (m_view_mode || m_applied || !m_ready) {
        QDialog::done(r);
        return;
    }
    m_closing = true;
    m_close_result = r;
    m_close_wait.start();
    read_dossier([this](const QString& dossier) {
        if (m_closing)
            finish_closing(dossier);
    });
}

void DoctorApplicationWindow::finish_closing(const std::optional<QString>& dossier) {
    m_close_wait.stop();
    m_closing = false;
    if (dossier && !m_applied && dossier->contains(QLatin1String("<img ")))
        (void)delete_tmp_upload_files(*m_service, ServiceIdentity::from(m_dm), *dossier); // silent by design
    QDialog::done(m_close_result);
}

} // namespace yb
