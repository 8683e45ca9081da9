#pragma once

#include "doctor.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWebEngineView;

namespace yb {

class ServiceClient;
class TDM1;

/// "申请/变更 保健医生": name, sex and mobile number of the new doctor and the dossier, written
/// in the service's editor page shown in the embedded browser. In apply mode "申请" sends the
/// application and records it; in view mode (a row given) everything is shown read-only.
/// The editor page says it is ready by navigating to an address containing "action_load_ok".
class DoctorApplicationWindow : public QDialog {
    Q_OBJECT
public:
    /// Apply mode without `row`, view mode for `row`.
    DoctorApplicationWindow(TDM1& dm, std::shared_ptr<ServiceClient> service, const DoctorRow* row,
                            QWidget* parent = nullptr);
    ~DoctorApplicationWindow() override;

    bool view_mode() const { return m_view_mode; }
    /// The editor page signalled that it is ready (and got the dossier to show).
    bool ready() const { return m_ready; }
    /// An application was made from this window.
    bool applied() const { return m_applied; }

    QLineEdit* name_field() const { return m_name; }
    QComboBox* sex_choice() const { return m_sex; }
    QLineEdit* tel_field() const { return m_tel; }
    QWebEngineView* browser() const { return m_view; }
    QPushButton* apply_button() const { return m_apply; }
    QPushButton* cancel_button() const { return m_cancel; }

    /// "申请" (apply mode; "关闭" in view mode).
    void apply();

    /// How long closing waits for the editor's dossier before it closes without it.
    static constexpr int k_close_wait_ms = 3000;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void editor_ready();
    void read_dossier(std::function<void(const QString&)> then);
    void send_application(const QString& dossier);
    void finish_closing(const std::optional<QString>& dossier);

    TDM1& m_dm;
    std::shared_ptr<ServiceClient> m_service;
    bool m_view_mode = false;
    QString m_dossier; ///< what the editor is to show
    QLineEdit* m_name;
    QComboBox* m_sex;
    QLineEdit* m_tel;
    QWebEngineView* m_view;
    QPushButton* m_apply;
    QPushButton* m_cancel;
    bool m_navigated = false;
    bool m_ready = false;
    bool m_applied = false;
    bool m_busy = false;    ///< an application is being read or sent
    bool m_closing = false; ///< waiting for the dossier before closing
    int m_close_result = Rejected;
    QTimer m_close_wait;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); ///< false once the window goes
};

} // namespace yb
