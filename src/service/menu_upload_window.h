#pragma once

#include "menu_publish.h"
#include "sharing_windows.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTabWidget;
class QTableWidget;

namespace yb {

class RecordGrid;

/// "食谱上传": the school's finished menus, the publish form that sends one as a template to the
/// platform, and the templates the school has published.
class MenuUploadWindow : public QDialog {
    Q_OBJECT
public:
    MenuUploadWindow(TDM1& dm, SharingServices services, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    RecordGrid* menu_grid() const { return m_menus; }
    QDateEdit* from_field() const { return m_from; }
    QDateEdit* to_field() const { return m_to; }
    QTableWidget* template_grid() const { return m_templates; }
    /// The publish form's field by object name (name, meal_type, level, applicability, age, engk,
    /// standard, tags, file); the combo boxes give their line edits.
    QLineEdit* field(const QString& name) const;
    QComboBox* meal_type_box() const { return m_meal_type; }
    QComboBox* applicability_box() const { return m_applicability; }

    void query_menus();
    void view_menu();
    void prepare();
    void choose_file();
    void publish();
    void load_templates();
    void delete_template();
    /// The tag completion (runs on the fields' triggers).
    void complete();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* make_menu_page();
    QWidget* make_publish_page();
    QWidget* make_template_page();
    bool service_ready();
    PaperForm form() const;

    TDM1& m_dm;
    SharingServices m_services;
    QTabWidget* m_tabs;
    RecordGrid* m_menus;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QLineEdit* m_name;
    QComboBox* m_meal_type;
    QLineEdit* m_level;
    QComboBox* m_applicability;
    QLineEdit* m_age;
    QLineEdit* m_engk;
    QLineEdit* m_standard;
    QLineEdit* m_tags;
    QLineEdit* m_file;
    QPushButton* m_publish;
    QTableWidget* m_templates;
    QString m_remembered_meal_word;
    QString m_remembered_applicability;
    bool m_completing = false;
    bool m_shown_once = false;
};

} // namespace yb
