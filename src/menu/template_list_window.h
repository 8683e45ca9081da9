#pragma once

#include "menu_services.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace yb {

class RecordGrid;
class TDM1;

/// The template list "详情": the menu templates that have a nutrient summary, filtered by their
/// tags. In management mode templates are printed, deleted and imported from menu files; in
/// selection mode one is chosen for a new menu.
class Tfood_paper_lists : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Manage, Select };
    Tfood_paper_lists(TDM1& dm, const MenuServices& services, Mode mode, QWidget* parent = nullptr);

    /// The template chosen with "确定" (selection mode); 0 when none was.
    int chosen() const { return m_chosen; }

    RecordGrid* grid() const { return m_grid; }
    QLineEdit* tag_filter() const { return m_tags; }

    /// Lists the templates again under the current tag filter, keeping the current template.
    void list();
    void detail();
    void confirm();
    void remove();
    void import_file();
    void refresh_from_platform();
    /// The menu background task ended: the list reloads and "更新平台推荐食谱" works again.
    void menu_task_finished();

private:
    void select_sid(int sid);

    TDM1& m_dm;
    MenuServices m_services;
    Mode m_mode;
    int m_chosen = 0;
    RecordGrid* m_grid;
    QLineEdit* m_tags;
    QPushButton* m_refresh;
};

} // namespace yb
