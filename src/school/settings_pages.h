#pragma once

#include "school_settings.h"

#include <QPointer>
#include <QThread>
#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace yb {

class ServiceClient;
class TDM1;

/// "基本情况": the school's description; saved through the web service first.
class BasicInfoPage : public QWidget {
    Q_OBJECT
public:
    BasicInfoPage(TDM1& dm, std::shared_ptr<ServiceClient> service, QWidget* parent = nullptr);
    ~BasicInfoPage() override;

    void load(const SchoolSettings& s);
    /// "保存": the field checks in order, then the service (when one is configured) and the write.
    void save();

signals:
    /// A save with the service has ended (its message was shown).
    void saved();

public:
    QLineEdit* field(const QString& object_name) const;
    QComboBox* school_kind_field() const { return m_kind; }

private:
    QLineEdit* add_field(const QString& object_name);

    TDM1& m_dm;
    std::shared_ptr<ServiceClient> m_service;
    QPointer<QThread> m_exchange;
    QComboBox* m_kind;
};

/// "就餐设定": the meals served, their energy shares, the energy standard and the edition.
class MealPatternPage : public QWidget {
    Q_OBJECT
public:
    explicit MealPatternPage(TDM1& dm, QWidget* parent = nullptr);

    void load(const SchoolSettings& s);
    /// "保存": unserved rates to 0, the sum rule, the write and the session refresh.
    void save();

    QCheckBox* meal_box(MealSlot slot) const { return m_boxes[slot]; }
    QLineEdit* rate_field(MealSlot slot) const { return m_rates[slot]; }
    QLineEdit* engstand_field() const { return m_engstand; }
    QComboBox* edition_field() const { return m_edition; }
    QLabel* foodkind_label() const { return m_foodkind; }

private:
    void meal_toggled(int slot, bool checked);
    void update_total();

    TDM1& m_dm;
    std::array<QCheckBox*, 6> m_boxes{};
    std::array<QLineEdit*, 6> m_rates{};
    QLineEdit* m_engstand;
    QComboBox* m_edition;
    QLabel* m_foodkind;
    QLabel* m_total = nullptr;
    int m_loaded_edition = 0;
};

/// "账号更改": the logged-in user's names, password and security question.
class AccountPage : public QWidget {
    Q_OBJECT
public:
    explicit AccountPage(TDM1& dm, QWidget* parent = nullptr);

    void load();
    /// "保存": change_account and its message.
    void save();

    QLineEdit* field(const QString& object_name) const;

private:
    TDM1& m_dm;
    QLabel* m_old_user;
    QLabel* m_old_login;
};

/// "学期设置": the school year's classes and promotion come with the children registry; until
/// then the tab says so.
class TermPage : public QWidget {
    Q_OBJECT
public:
    explicit TermPage(QWidget* parent = nullptr);
};

} // namespace yb
