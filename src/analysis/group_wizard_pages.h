#pragma once

#include "analysis_services.h"
#include "dining_rows_model.h"
#include "group_record.h"

#include <QWidget>

#include <optional>

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QTabBar;
class QTabWidget;
class QTableView;

namespace yb {

class RecordGrid;
class TDM1;

/// A wizard page's heading and hint.
QWidget* page_heading(const QString& title, const QString& hint, QWidget* parent);
/// The tabs "星期一" … "星期五".
QTabBar* weekday_bar(QWidget* parent);
/// An entry grid over `model`: edited in place, committed when the cell is left.
QTableView* entry_grid(QAbstractItemModel* model, QWidget* parent);

/// Page 1 "就餐人数录入": the week's attendance, one tab per weekday; absence columns of meals
/// the school does not serve are hidden. Pending edits are saved when the tab changes.
class AttendancePage : public QWidget {
    Q_OBJECT
public:
    AttendancePage(TDM1& dm, QWidget* parent = nullptr);
    void load(const GroupRecord& r);
    /// Saves the pending edits of the day shown. False (message shown) on error.
    bool save();

    QTabBar* days() const { return m_days; }
    QTableView* grid() const { return m_grid; }
    DiningRowsModel* model() const { return m_model; }
    QLabel* week_label() const { return m_week; }

private:
    void show_day(int index);

    TDM1& m_dm;
    GroupRecord m_record;
    QLabel* m_week;
    QTabBar* m_days;
    QTableView* m_grid;
    DiningRowsModel* m_model;
    int m_day = 0;
};

/// Page 2 "食谱": the finished menus of a year; the record's menu preselected.
class MenuPage : public QWidget {
    Q_OBJECT
public:
    MenuPage(TDM1& dm, QWidget* parent = nullptr,
             const QString& hint = QStringLiteral("选择本分析期间的食谱"));
    void load(const GroupRecord& r);
    /// Shows the year of the menu `sid` with that menu preselected (0: none).
    void load_menu(int sid);
    /// The menu chosen; nothing when none is selected.
    std::optional<int> chosen() const;

    QComboBox* years() const { return m_years; }
    RecordGrid* grid() const { return m_grid; }

private:
    void reload();

    TDM1& m_dm;
    int m_menu = 0;
    QComboBox* m_years;
    RecordGrid* m_grid;
};

/// Page 3 "剩余量": the weighing rows of each weekday ("日登记表") and the week's eaten amounts
/// per food ("周登记表").
class LeftoversPage : public QWidget {
    Q_OBJECT
public:
    LeftoversPage(TDM1& dm, QWidget* parent = nullptr);
    void load(const GroupRecord& r);
    bool save();

    QTabWidget* sheets() const { return m_sheets; }
    QTabBar* days() const { return m_days; }
    QTableView* grid() const { return m_grid; }
    DiningRowsModel* model() const { return m_model; }
    RecordGrid* week() const { return m_week; }

private:
    void show_day(int index);
    void show_week();

    TDM1& m_dm;
    GroupRecord m_record;
    QTabWidget* m_sheets;
    QTabBar* m_days;
    QTableView* m_grid;
    DiningRowsModel* m_model;
    RecordGrid* m_week;
    int m_day = 0;
};

/// Page 4 "厨房下锅量/餐厅剩余量登记登记": the week's bookkeeping rows, foods added with the food
/// picker (weight in 斤) and deleted.
class BookkeepingPage : public QWidget {
    Q_OBJECT
public:
    BookkeepingPage(TDM1& dm, AnalysisServices services, QWidget* parent = nullptr);
    void load(const GroupRecord& r);
    bool save();
    /// "新增&A" and "删除&D".
    void add_food();
    void delete_food();

    QTableView* grid() const { return m_grid; }
    DiningRowsModel* model() const { return m_model; }

private:
    bool reload();

    TDM1& m_dm;
    AnalysisServices m_services;
    GroupRecord m_record;
    QTableView* m_grid;
    DiningRowsModel* m_model;
};

} // namespace yb
