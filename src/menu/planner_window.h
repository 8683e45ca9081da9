#pragma once

#include "menu_evaluation.h"
#include "menu_services.h"
#include "placement.h"

#include <QDate>
#include <QDialog>
#include <QHash>

class QLabel;
class QTextEdit;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableWidget;

namespace yb {

class RecordGrid;
class TDM1;

/// The weekly menu planner "一周食谱": dishes placed on the meals of the five weekdays, the
/// day's comparison with the scaled reference intake, and the week's analysis and evaluation.
class Tplan_food_week_form : public QDialog {
    Q_OBJECT
public:
    Tplan_food_week_form(TDM1& dm, const MenuServices& services, int sid, QWidget* parent = nullptr);

    int weekday() const { return m_weekday; }
    void select_weekday(int weekday);
    /// The placement list of a meal ("早餐" …), nullptr for a meal not served.
    RecordGrid* meal_grid(const QString& meal) const;
    QTableWidget* comparison() const { return m_comparison; }
    QTableWidget* week_table() const { return m_week; }
    QTextEdit* memo() const { return m_memo; }
    QLabel* shares_label() const { return m_shares; }

    /// Opens the placement dialog for a meal, new or for its current placement. Tests replace it.
    std::function<std::optional<PlacementDraft>(const QString& meal, int current_bh, const QString& name)>
        edit_placement;

    void add_placement(const QString& meal);
    void change_placement(const QString& meal);
    void remove_placement(const QString& meal);
    bool show_analysis();
    void comment();
    void finish_design();

private:
    struct MealPanel {
        QWidget* box = nullptr;
        RecordGrid* grid = nullptr;
    };
    QWidget* make_meal_panel(const QString& meal, const QString& add_caption, const QString& delete_caption);
    QWidget* make_design_page();
    QWidget* make_analysis_page();
    /// Opens the placement dialog (new: `current_bh` -1) and writes what it produced.
    void place(const QString& meal, int current_bh, const QString& name);
    void load_header();
    void load_weekday();
    void refresh_comparison();
    void load_week();
    bool set_ok();

    TDM1& m_dm;
    MenuServices m_services;
    int m_sid;
    QDate m_sdate;
    QString m_dris;
    int m_engstand = 100;
    int m_weekday = 1;
    QHash<QString, int> m_flags;
    QHash<QString, MealPanel> m_panels;
    QList<MenuWeekRow> m_rows;

    QLabel* m_dates;
    QLabel* m_kind;
    QLabel* m_engstand_label;
    QTabWidget* m_pages;
    QTabBar* m_days;
    QTableWidget* m_comparison;
    QLabel* m_shares;
    QLabel* m_quality;
    QLabel* m_animal;
    QTableWidget* m_week;
    QTextEdit* m_memo;
    void show_evaluation(const QList<EvaluationLine>& lines);
};

} // namespace yb
