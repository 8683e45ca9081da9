#pragma once

#include "analysis_services.h"
#include "dining_week.h"
#include "group_analysis.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QPushButton;
class QStackedWidget;

namespace yb {

class AnalysisResultsView;
class AttendancePage;
class BookkeepingPage;
class LeftoversPage;
class MenuPage;
class TDM1;

/// The wizard "全部在园学生营养分析" of a group dining record: the entry pages (attendance, menu,
/// leftovers for weighing records; attendance and bookkeeping for bookkeeping records) and the
/// results of the analysis with its reports.
class TForm8 : public QDialog {
    Q_OBJECT
public:
    enum Page { attendance, menu, leftovers, bookkeeping, results };

    /// Entry mode for the week of `week.monday`: opens its record, creating it with the method
    /// when there is none. When it cannot be opened the reason has been shown and opened() is false.
    TForm8(TDM1& dm, AnalysisServices services, const WeekAndMethod& week, QWidget* parent = nullptr);
    /// Results mode for the record `desid` (from the record list): the analysis at once, without
    /// the way back to the entry pages.
    TForm8(TDM1& dm, AnalysisServices services, int desid, QWidget* parent = nullptr);
    ~TForm8() override;

    bool opened() const { return m_record.has_value(); }
    /// The record as it stands now (its menu once one was chosen).
    const std::optional<GroupRecord>& record() const { return m_record; }
    Page page() const;

    /// "&N下一步", "< &B上一步" / "<&B上一步", "察看".
    void next();
    void back();
    void view_report();

    AttendancePage* attendance_page() const { return m_attendance; }
    MenuPage* menu_page() const { return m_menu; }
    LeftoversPage* leftovers_page() const { return m_leftovers; }
    BookkeepingPage* bookkeeping_page() const { return m_bookkeeping; }
    AnalysisResultsView* results_view() const { return m_results; }
    QComboBox* reports() const { return m_reports; }
    /// The analysis last shown.
    const std::optional<GroupAnalysis>& analysis() const { return m_analysis; }

private:
    void build();
    void show_page(Page p);
    void run_analysis();
    void refresh_record();

    TDM1& m_dm;
    AnalysisServices m_services;
    std::optional<GroupRecord> m_record;
    std::optional<GroupAnalysis> m_analysis;
    bool m_results_only = false;

    QStackedWidget* m_pages = nullptr;
    AttendancePage* m_attendance = nullptr;
    MenuPage* m_menu = nullptr;
    LeftoversPage* m_leftovers = nullptr;
    BookkeepingPage* m_bookkeeping = nullptr;
    QWidget* m_results_page = nullptr;
    AnalysisResultsView* m_results = nullptr;
    QComboBox* m_reports = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_view = nullptr;
    QPushButton* m_close = nullptr;
};

/// Opens the wizard in entry mode for a new or existing week (modal). Returns the record's menu
/// number when the wizard closed (0 without a menu); nothing when the record could not be opened.
std::optional<int> open_group_wizard(TDM1& dm, const AnalysisServices& services, const WeekAndMethod& week,
                                     QWidget* parent);
/// Opens the wizard in results mode for the record `desid` (modal).
void show_group_analysis(TDM1& dm, const AnalysisServices& services, int desid, QWidget* parent);

} // namespace yb
