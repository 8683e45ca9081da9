#pragma once

#include <QDialog>

#include <memory>

class QTabWidget;

namespace yb {

class AccountPage;
class BasicInfoPage;
class ClassSetupPage;
class MealPatternPage;
class ServiceClient;
class TDM1;
class TermPage;

/// The settings window "设置": the school's basic data, its meal pattern, the classes, the
/// school year and the account change, in tabs. It always opens on the first tab.
class TForm11 : public QDialog {
    Q_OBJECT
public:
    /// `service` is the program's service client (the basic data go through it when a service
    /// is configured).
    TForm11(TDM1& dm, std::shared_ptr<ServiceClient> service, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    BasicInfoPage* basic_page() const { return m_basic; }
    MealPatternPage* meal_page() const { return m_meals; }
    ClassSetupPage* class_page() const { return m_classes; }
    TermPage* term_page() const { return m_term; }
    AccountPage* account_page() const { return m_account; }

    /// Reads the settings row into the pages.
    void load();

protected:
    void showEvent(QShowEvent* e) override;

private:
    TDM1& m_dm;
    QTabWidget* m_tabs;
    BasicInfoPage* m_basic;
    MealPatternPage* m_meals;
    ClassSetupPage* m_classes;
    TermPage* m_term;
    AccountPage* m_account;
};

/// The `base_config` command: the settings window, modal.
void open_school_settings(TDM1& dm, std::shared_ptr<ServiceClient> service, QWidget* parent = nullptr);

} // namespace yb
