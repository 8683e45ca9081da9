#pragma once

#include "sql.h"

#include <QString>

namespace yb {

/// One row of `doctor`: the school's doctor as first entered, or an application and the
/// service's decision about it.
struct DoctorRow {
    qint64 id = 0;
    QString cname;
    QString sex;
    QString serv_id;
    QString tel;
    QString memo; ///< the application's dossier (HTML from the editor)
    QString state;
    QString apply_date;
    QString s_date;
};

/// The school's current doctor (`school_config`).
struct CurrentDoctor {
    QString name;
    QString sex;
    QString mob;
};

namespace doctor_state {
inline const QString entered = QStringLiteral("录入");
inline const QString pending = QStringLiteral("申请");
inline const QString approved = QStringLiteral("通过");
inline const QString rejected = QStringLiteral("否决");
inline const QString rejected_old = QStringLiteral("否定"); ///< older rows say it this way
} // namespace doctor_state

/// The list of the doctor window, newest first.
ListQuery doctor_list_query();

/// What "变更医生" does, decided by the newest row's state.
enum class DoctorChange {
    nothing, ///< no rows, or a state nobody writes
    apply,   ///< the application window opens
    wait, ///< an application is pending: "请等待当前申请处理完毕后进行保健医生变更申请"
};
DoctorChange doctor_change_for(const QString& newest_state);

/// The school's doctor from `school_config` (empty without a row).
CurrentDoctor read_current_doctor(Sql& sql);

/// Writes the doctor's mobile number into `school_config`.
[[nodiscard]] bool save_doctor_mob(Sql& sql, const QString& mob);

/// The first doctor's "录入" row: written when `doctor` has no rows yet and the school's
/// doctor is named. True when nothing had to be done or the row was written.
[[nodiscard]] bool ensure_first_doctor(Sql& sql);

/// The row of an application the service accepted: state "申请", applied today, with the
/// service's id.
[[nodiscard]] bool record_application(Sql& sql, const QString& cname, const QString& sex, const QString& tel,
                                      const QString& memo, const QString& serv_id);

} // namespace yb
