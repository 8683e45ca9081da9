#pragma once

#include <QString>
#include <QStringList>

namespace yb {

/// The folder of the program's shipped files: `../share/yumbrel` from the folder of an
/// installed program, or the build tree's `share/yumbrel` when the program runs from the tree it
/// was built in. It may be missing (a broken installation): see data_folder_problem().
QString shipped_data_folder();

/// Empty when `folder` holds the shipped files, else the message for the user naming the folder
/// that was looked in.
QString data_folder_problem(const QString& folder = shipped_data_folder());

/// The shipped report templates and pictures (`templates` in the shipped data folder); empty
/// when the folder is missing.
QString shipped_templates_folder();

/// What install_shipped_files did.
struct ShippedFiles {
    QStringList copied;  ///< missing in the home, copied
    QStringList updated; ///< a shipped file that changed, replacing the home's unedited copy
    QStringList kept;    ///< edited by the user: kept, the new version written beside as NAME.new
};

/// Brings the templates and pictures of the home up to date with the shipped ones. A missing
/// file is copied. A file the program shipped in a newer version replaces the home's copy when
/// that copy is one the program shipped (recorded in the home's "shipped_files.sha256", or listed
/// in the shipped "released.sha256" of earlier releases); a copy the user changed is kept and the
/// new version written beside it as NAME.new, with a line in the log.
ShippedFiles install_shipped_files(const QString& home, const QString& source = shipped_templates_folder());

} // namespace yb
