#pragma once

#include "analysis_services.h"
#include "dining_rows_model.h"
#include "person_analysis.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QTableView;

namespace yb {

class AnalysisResultsView;
class BookkeepingSheet;
class MenuPage;
class RecordGrid;
class TDM1;
class WeighingSheets;

/// How the wizard starts: a new record for a week and method, a record to modify, or a record's
/// results only.
struct IndividualWizardStart {
    int desid = 0;             ///< the record to open; 0 for a new one
    bool results_only = false; ///< "分析图表": the results without the way back
    QString method;            ///< a new record's method
    bool is_new = true;
    QDate monday; ///< a new record's week
};

/// The wizard "个体营养分析" of one child's week: the child, the menu (weighing), the attendance,
/// the leftovers (weighing) or the bookkeeping rows, and the results with the reports.
class TForm9 : public QDialog {
    Q_OBJECT
public:
    enum Page { child, menu, attendance, leftovers, results, bookkeeping };

    TForm9(TDM1& dm, AnalysisServices services, const IndividualWizardStart& start,
           QWidget* parent = nullptr);
    ~TForm9() override;

    bool opened() const { return m_opened; }
    Page page() const;
    /// The record's number (0 while it has none).
    int desid() const { return m_draft.desid; }

    /// "&N下一步", "< &B上一步", "察看", "&C取消" (and closing the window), "&完成".
    void next();
    void back();
    void view_report();
    void reject() override;

    QLineEdit* name_edit() const { return m_name; }
    QDateEdit* birth_edit() const { return m_birth; }
    QComboBox* sex_box() const { return m_sex; }
    QRadioButton* free_entry() const { return m_free; }
    QRadioButton* choose_child() const { return m_choose; }
    MenuPage* menu_page() const { return m_menu; }
    DiningRowsModel* attendance_model() const { return m_attendance; }
    QTableView* attendance_grid() const { return m_attendance_grid; }
    QTabWidget* sheets() const;
    QTabBar* days() const;
    DiningRowsModel* day_model() const;
    QTableView* day_grid() const;
    RecordGrid* week_grid() const;
    DiningRowsModel* bookkeeping_model() const;
    QTableView* bookkeeping_grid() const;
    AnalysisResultsView* results_view() const { return m_results; }
    QComboBox* reports() const { return m_reports; }
    QLabel* number_label() const { return m_number; }
    QLabel* child_label() const { return m_child_name; }
    const std::optional<PersonAnalysis>& analysis() const { return m_analysis; }

    /// "选择": the child picker; "新增&N", "删除&D" of the bookkeeping page.
    void pick_child();
    void add_food();
    void delete_food();

private:
    QWidget* build_child_page();
    QWidget* build_attendance_page();
    QWidget* build_leftovers_page();
    QWidget* build_results_page();
    QWidget* build_bookkeeping_page();
    void show_page(Page p);
    bool ensure_record();
    void load_attendance();
    void load_bookkeeping();
    void run_analysis();
    std::optional<PersonRecord> record() const;

    TDM1& m_dm;
    AnalysisServices m_services;
    PersonDraft m_draft;
    bool m_opened = false;
    bool m_created = false; ///< the record was made in this run of the wizard
    bool m_results_only = false;
    std::optional<PersonAnalysis> m_analysis;

    QStackedWidget* m_pages = nullptr;
    QLineEdit* m_name = nullptr;
    QDateEdit* m_birth = nullptr;
    QComboBox* m_sex = nullptr;
    QRadioButton* m_free = nullptr;
    QRadioButton* m_choose = nullptr;
    MenuPage* m_menu = nullptr;
    DiningRowsModel* m_attendance = nullptr;
    QTableView* m_attendance_grid = nullptr;
    WeighingSheets* m_leftovers = nullptr;
    BookkeepingSheet* m_bookkeeping = nullptr;
    AnalysisResultsView* m_results = nullptr;
    QComboBox* m_reports = nullptr;
    QLabel* m_number = nullptr;
    QLabel* m_child_name = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_finish = nullptr;
};

/// Opens the wizard (modal) as `start` says: a new record for the week and method starting at
/// the child page; a record to modify starting at the menu page (weighing) or the attendance
/// page (bookkeeping); or a record's results only. Returns the record's number when the wizard
/// closed with the record kept, 0 otherwise.
int open_individual_wizard(TDM1& dm, const AnalysisServices& services, const IndividualWizardStart& start,
                           QWidget* parent);

} // namespace yb
