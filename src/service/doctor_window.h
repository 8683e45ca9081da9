#pragma once

#include "browser_windows.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace yb {

class RecordGrid;
class ServiceClient;
class TDM1;

/// "保健医生": the school's current doctor and the list of applications. "变更医生" opens the
/// application window unless an application is pending; "申请资料" shows a row's dossier. The
/// doctor's mobile number is the only thing edited here; it is checked and saved on closing.
class DoctorWindow : public QDialog {
    Q_OBJECT
public:
    DoctorWindow(TDM1& dm, std::shared_ptr<ServiceClient> service, BrowserWindows pages,
                 QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    QLineEdit* name_field() const { return m_name; }
    QLineEdit* sex_field() const { return m_sex; }
    QLineEdit* mob_field() const { return m_mob; }
    RecordGrid* grid() const { return m_grid; }
    QPushButton* change_button() const { return m_change; }

    /// Reads the list again (the change button stays disabled once it was).
    void refresh();
    /// "变更医生".
    void change_doctor();
    /// "申请资料".
    void show_dossier();

protected:
    void done(int r) override;

private:
    void watch_row(int row);

    TDM1& m_dm;
    std::shared_ptr<ServiceClient> m_service;
    BrowserWindows m_pages;
    QTabWidget* m_tabs;
    QLineEdit* m_name;
    QLineEdit* m_sex;
    QLineEdit* m_mob;
    RecordGrid* m_grid;
    QPushButton* m_change;
    QPushButton* m_dossier;
};

/// The `school_doctor` command: the doctor window, modal.
void open_doctor_window(TDM1& dm, const std::shared_ptr<ServiceClient>& service, const BrowserWindows& pages,
                        QWidget* parent);

} // namespace yb
