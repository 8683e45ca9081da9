#pragma once

#include "analysis_services.h"
#include "dining_rows_model.h"
#include "group_record.h"
#include "record_grid.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QTabBar;
class QTabWidget;
class QTableView;

namespace yb {

class TDM1;
struct Tschool_config;

/// A wizard page's heading and hint.
QWidget* page_heading(const QString& title, const QString& hint, QWidget* parent);
/// The tabs "星期一" … "星期五".
QTabBar* weekday_bar(QWidget* parent);
/// An entry grid over `model`: edited in place, committed when the cell is left.
QTableView* entry_grid(QAbstractItemModel* model, QWidget* parent);
/// The year choice "years" of the record and menu lists: this year and the ten before it, newest
/// first, each with its number as data.
QComboBox* year_box(QWidget* parent);
/// The caption of a weekday: 0 "星期一" … 4 "星期五".
QString weekday_caption(int index);
/// A weighing row's amount eaten (总量 less 剩余); empty unless both are numbers.
QString eaten_amount(const QSqlRecord& row);
/// An attendance row's absences in the order of meal_columns().
std::array<int, 6> meal_absences(const QSqlRecord& row);
/// The checks of the entry grids' cells: an absence against the row's "full", a weighing row's
/// amount left over against the amount served, a bookkeeping row's amounts.
QString absence_cell_check(const QSqlRecord& row, const QString& field);
QString weighing_row_check(const QSqlRecord& row, const QString& field);
QString bookkeeping_row_check(const QSqlRecord& row, const QString& field);
/// Hides the absence columns (the six from `first`) of the meals the school does not serve.
void hide_unserved_meals(QTableView* grid, const Tschool_config& config, int first);
/// Saves the pending edits of `model`; false (with "保存失败: …" shown) on error.
bool save_rows(TDM1& dm, DiningRowsModel* model);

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
    /// The menu chosen to go on with; nothing (with a message) when there is no menu or none is
    /// selected.
    std::optional<int> checked_choice() const;

    QComboBox* years() const { return m_years; }
    RecordGrid* grid() const { return m_grid; }

private:
    void reload();

    TDM1& m_dm;
    int m_menu = 0;
    QComboBox* m_years;
    RecordGrid* m_grid;
};

/// The weighing sheets of a week: the rows of each weekday ("日登记表"; the pending edits are
/// saved when the day changes) and the week's eaten amounts per food ("周登记表"). The group's
/// week and one child's week fill them from their own tables.
class WeighingSheets : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        QString avg_caption; ///< the planned grams' column
        QString am_caption;  ///< the children's column
        QString hint;
        QList<GridColumn> week_columns;
        QString week_title; ///< above the week's sheet; none when empty
        std::function<ListQuery(int weekday)> day_query;
        std::function<ListQuery()> week_query;
        std::function<bool(Sql& sql, const QSqlRecord& row)> write;
    };

    WeighingSheets(TDM1& dm, Setup setup, QWidget* parent = nullptr);
    bool save();
    /// Shows the first weekday's sheet, loaded afresh.
    void restart();
    /// Loads the weekday shown again (its pending edits dropped).
    void reload_day();

    QTabWidget* sheets() const { return m_sheets; }
    QTabBar* days() const { return m_days; }
    QTableView* grid() const { return m_grid; }
    DiningRowsModel* model() const { return m_model; }
    RecordGrid* week() const { return m_week; }

private:
    void show_day(int index);
    void show_week();

    TDM1& m_dm;
    Setup m_setup;
    QTabWidget* m_sheets;
    QTabBar* m_days;
    QTableView* m_grid;
    DiningRowsModel* m_model;
    RecordGrid* m_week;
    int m_day = 0;
};

/// Page 3 "剩余量": the group's weighing sheets of the record's week.
class LeftoversPage : public WeighingSheets {
    Q_OBJECT
public:
    LeftoversPage(TDM1& dm, QWidget* parent = nullptr);
    void load(const GroupRecord& r);

private:
    GroupRecord m_record;
};

/// The bookkeeping rows of a week: foods added with the food picker (weight in 斤), their
/// amounts edited in place, deleted. The group's week and one child's week keep them in their
/// own tables.
class BookkeepingSheet : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        QString add_caption;
        QString title;
        QString hint;
        std::function<ListQuery()> query;
        std::function<bool(Sql& sql, const QString& fbh, const QString& ffn, const QString& tta)> add;
        std::function<bool(Sql& sql, int idx, const QString& tta, const QString& lefts,
                           const QString& remark)>
            write;
        std::function<bool(Sql& sql, int idx)> remove;
    };

    BookkeepingSheet(TDM1& dm, AnalysisServices services, Setup setup, QWidget* parent = nullptr);
    bool save();
    /// Loads the rows afresh; false on a database error.
    bool reload();
    /// "新增" and "删除&D".
    void add_food();
    void delete_food();

    QTableView* grid() const { return m_grid; }
    DiningRowsModel* model() const { return m_model; }

private:
    TDM1& m_dm;
    AnalysisServices m_services;
    Setup m_setup;
    QTableView* m_grid;
    DiningRowsModel* m_model;
};

/// Page 4 "厨房下锅量/餐厅剩余量登记登记": the group's bookkeeping rows of the record's week.
class BookkeepingPage : public BookkeepingSheet {
    Q_OBJECT
public:
    BookkeepingPage(TDM1& dm, AnalysisServices services, QWidget* parent = nullptr);
    void load(const GroupRecord& r);

private:
    GroupRecord m_record;
};

} // namespace yb
