#pragma once

#include "menu_services.h"

#include <QDialog>

class QDateEdit;
class QPushButton;

namespace yb {

class RecordGrid;
class TDM1;

/// The menu list "带量食谱": menus of a date range, newest first; in design mode they are made,
/// opened in the planner, copied and deleted; in view mode looked at, printed and exported.
class Tfood_paper_list : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Design, View };
    Tfood_paper_list(TDM1& dm, const MenuServices& services, Mode mode, QWidget* parent = nullptr);

    RecordGrid* grid() const { return m_grid; }
    QDateEdit* from_field() const { return m_from; }
    QDateEdit* to_field() const { return m_to; }

    /// Opens the planner on a menu. Tests replace it.
    std::function<void(int sid)> open_planner;
    /// Runs the new-menu dialog; the new menu's number, 0 when none was made. Tests replace it.
    std::function<int(int copy_source)> new_menu;

    void list();
    void add();
    void copy();
    void modify();
    void remove();
    void print();
    void export_menu();

private:
    bool has_menus();
    /// The new-menu dialog (copying `copy_source` when not 0), then the planner on the new menu.
    void create_and_plan(int copy_source);
    void select_sid(int sid);

    TDM1& m_dm;
    MenuServices m_services;
    Mode m_mode;
    RecordGrid* m_grid;
    QDateEdit* m_from;
    QDateEdit* m_to;
};

} // namespace yb
