#pragma once

#include "health_events.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QThread;
class QWidget;

namespace yb {

class RecordGrid;
class ServiceClient;
class TDM1;

/// The event form "登记表": a new event (no event given) or the given one. A reported event is
/// shown read-only with its report date and state; saving it again makes it unreported.
class EventForm : public QDialog {
    Q_OBJECT
public:
    EventForm(TDM1& dm, const std::optional<HealthEvent>& event, QWidget* parent = nullptr);

    QDateEdit* date_field() const { return m_sdate; }
    QLineEdit* firster_field() const { return m_firster; }
    QLineEdit* maintech_field() const { return m_maintech; }
    QLineEdit* header_field() const { return m_header; }
    QPlainTextEdit* info1_field() const { return m_info1; }
    QPlainTextEdit* info2_field() const { return m_info2; }
    /// Whether the report date and state are shown (only for a reported event).
    bool shows_report() const;

    /// "确定": the field checks in order (the first failure's message, the form stays open),
    /// then the event is written and the form closes. A database error keeps the form open.
    void confirm();
    /// The number of the event written; 0 before.
    int saved_idx() const { return m_saved_idx; }

private:
    TDM1& m_dm;
    int m_idx = 0;
    int m_saved_idx = 0;
    QDateEdit* m_sdate;
    QLineEdit* m_firster;
    QLineEdit* m_maintech;
    QLineEdit* m_header;
    QPlainTextEdit* m_info1;
    QPlainTextEdit* m_info2;
    QList<QWidget*> m_report_widgets; ///< captions, fields and hint of the report
};

/// The register of health events "健康事件管理": every event, newest first, with new, edit,
/// delete and the report to the supervising authority. The report runs on a thread of its own;
/// meanwhile the window shows a wait cursor and takes no command.
class Tfood_event_List_frm : public QDialog {
    Q_OBJECT
public:
    Tfood_event_List_frm(TDM1& dm, std::shared_ptr<ServiceClient> service, QWidget* parent = nullptr);
    ~Tfood_event_List_frm() override;

    RecordGrid* grid() const { return m_grid; }

    void add();
    void modify();
    void remove();
    void report();
    /// Whether a report is on its way.
    bool busy() const { return m_thread != nullptr; }
    /// Closes the register, except while a report is on its way (its answer is awaited).
    void reject() override;

    /// Runs the form; tests replace it.
    std::function<void(EventForm&)> run_form;

signals:
    /// A report ended (after its message was shown and the register reloaded).
    void report_finished(bool ok);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void reload(int select_idx = 0);
    void edit(const std::optional<HealthEvent>& event);
    /// The event of the current row, read afresh; nothing (after k_event_needed) without a row.
    std::optional<HealthEvent> current_event();
    void finish_report(int idx, bool sent);
    void set_busy(bool on);

    TDM1& m_dm;
    std::shared_ptr<ServiceClient> m_service;
    RecordGrid* m_grid;
    QList<QPushButton*> m_buttons;
    QLabel* m_progress;
    QThread* m_thread = nullptr;
};

/// Opens the register, modal.
void open_event_register(TDM1& dm, std::shared_ptr<ServiceClient> service, QWidget* parent);

} // namespace yb
