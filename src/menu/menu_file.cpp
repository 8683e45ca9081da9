/*
 * Builds and reads menu files. Export runs in three steps: menu_file_json queries the menu's four
 * tables into one JSON text, menu_json_to_gbk turns that text into GBK bytes with JSON escapes for
 * what GBK cannot hold, and make_menu_archive packs the bytes into an encrypted ZIP held in
 * memory. menu_file_bytes chains the three steps, and export_menu_file writes the result through
 * QSaveFile. read_menu_file opens an archive on disk, reads its single entry completely under a
 * size cap and decodes it from GBK. Failures come back either as an empty optional with the error
 * text set or as a result struct carrying a message for the user.
 */
#include "menu_file.h"

#include "dm.h"
#include "gbk.h"
#include "record_json.h"
#include "settings.h"
#include "sql.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <zip.h>

#include <memory>

namespace yb {

namespace {

// Writing and reading share this entry name; an archive without it is reported as not being a menu
// file.
const char* const k_entry = "food.json";
// A real menu's entry is a few hundred kilobytes; nothing larger is read into memory.
constexpr zip_uint64_t k_entry_limit = 64u * 1024 * 1024;

const QString k_not_menu_file = QStringLiteral("文件格式错误,不是食谱文件");
const QString k_wrong_password = QStringLiteral("文件密码不符,无法打开");

// zip_error_strerror returns a C string, which is read here in the local 8-bit encoding.
QString zip_error_text(zip_error_t* e) {
    return QString::fromLocal8Bit(zip_error_strerror(e));
}

// One table of the file: its query and how many rows a file carries.
struct FilePart {
    const char* member;
    const char* query;
    // limit is the most rows a file may carry for this table; caption names the table in the error
    // text.
    int limit;
    const char* caption;
};

} // namespace

QString menu_file_filter() {
    return QStringLiteral("食谱文件 文档 (*.cu)");
}

QString menu_file_password(const TDM1& dm) {
    return dm.settings().value(setting::menu_file_password);
}

// For example, "a.CU" stays as it is, "a" becomes "a.cu" and "a.txt" becomes "a.txt.cu".
QString cu_file_name(const QString& name) {
    if (name.right(3).compare(QLatin1String(".cu"), Qt::CaseInsensitive) == 0)
        return name;
    return name + QStringLiteral(".cu");
}

std::optional<QString> menu_file_json(Sql& sql, int sid, QString* error) {
    // In the order the file carries them.
    static const FilePart parts[] = {
        {"main", "select * from food_cookbook_main where  sid =:A", 10, "食谱"},
        {"dris", "select * from food_cookbook_dris where  sid =:A", 10, "营养汇总"},
        {"da", "select * from food_cookbook_a where     sid =:A", 10000, "菜肴"},
        {"jb", "select * from food_cookbook_b where     sid =:A", 10000, "菜肴食材"},
    };
    // Each table's JSON array is stored at its index in parts, and the text below splices the
    // arrays by those fixed indices.
    QString arrays[4];
    for (int i = 0; i < 4; ++i) {
        const FilePart& p = parts[i];
        // One row more than the file carries tells a menu that would be cut short.
        QSqlQuery q = sql.query(QString::fromUtf8(p.query) + QStringLiteral(" limit 0 ,") +
                                    QString::number(p.limit + 1),
                                {{QStringLiteral("A"), sid}});
        if (!sql.ok()) {
            if (error)
                *error = QStringLiteral("出现错误:") + sql.error();
            return std::nullopt;
        }
        int rows = q.size();
        if (rows < 0) { // a driver that cannot tell counts
            rows = 0;
            while (q.next())
                ++rows;
        }
        // Only the header table must have rows, so a menu with no dishes still exports.
        if (i == 0 && rows == 0) {
            if (error)
                *error = QStringLiteral("没有编号为 %1 的食谱").arg(sid);
            return std::nullopt;
        }
        // For example, the dish table's query fetches up to 10001 rows: exactly 10000 rows pass,
        // while 10001 rows end the export.
        if (rows > p.limit) {
            if (error)
                *error = QStringLiteral("食谱 %1 的%2超过 %3 行,食谱文件容纳不下")
                             .arg(sid)
                             .arg(QString::fromUtf8(p.caption))
                             .arg(p.limit);
            return std::nullopt;
        }
        arrays[i] = records_to_json(q);
    }
    // The arrays are joined as plain text, so each one must already be valid JSON.
    return QStringLiteral("{ \"main\": ") + arrays[0] + QStringLiteral(",\"dris\": ") + arrays[1] +
           QStringLiteral(", \"da\":") + arrays[2] + QStringLiteral(" ,\"jb\":") + arrays[3] +
           QStringLiteral(" } ");
}

// The whole text is encoded at once first; the per-character pass runs only on an encoder error or
// when the bytes do not decode back to the same text.
QByteArray menu_json_to_gbk(const QString& json) {
    QStringEncoder enc("GBK");
    QByteArray out = enc.encode(json);
    // Whatever GBK holds comes back unchanged; anything else (a character it lacks, or one
    // the converter maps to a look-alike) is escaped below.
    if (!enc.hasError() && from_gbk(out) == json)
        return out;
    // From here the text is walked one UTF-16 unit, or one surrogate pair, at a time.
    out.clear();
    out.reserve(json.size() * 2);
    QStringEncoder one("GBK");
    QStringDecoder back("GBK");
    auto escape = [&out](char16_t unit) {
        out += QStringLiteral("\\u%1").arg(int(unit), 4, 16, QLatin1Char('0')).toLatin1();
    };
    for (qsizetype i = 0; i < json.size(); ++i) {
        const QChar c = json[i];
        // JSON syntax is all ASCII, so only characters inside strings can reach the escape path.
        if (c.unicode() < 0x80) {
            out += char(c.unicode());
            continue;
        }
        // A valid surrogate pair is encoded as one piece; a lone surrogate is handled by itself
        // and, if it fails, escaped as a single unit.
        const qsizetype len =
            c.isHighSurrogate() && i + 1 < json.size() && json[i + 1].isLowSurrogate() ? 2 : 1;
        const QStringView piece = QStringView(json).mid(i, len);
        const QByteArray bytes = one.encode(piece);
        if (!one.hasError() && QString(back.decode(bytes)) == piece) {
            out += bytes;
        } else {
            for (qsizetype k = 0; k < len; ++k)
                escape(piece[k].unicode());
            // The converters keep their error state: fresh ones for what follows.
            one = QStringEncoder("GBK");
            back = QStringDecoder("GBK");
        }
        // Together with the loop's ++i, this steps past both units of a pair.
        i += len - 1;
    }
    return out;
}

std::optional<QByteArray> make_menu_archive(const QByteArray& entry, const QString& password,
                                            QString* error) {
    auto fail = [error](const QString& detail) -> std::optional<QByteArray> {
        if (error)
            *error = QStringLiteral("生成食谱文件失败: ") + detail;
        return std::nullopt;
    };
    zip_error_t ze;
    zip_error_init(&ze);
    // The archive is built in memory; the caller decides where the bytes go.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!buffer) {
        const QString t = zip_error_text(&ze);
        zip_error_fini(&ze);
        return fail(t);
    }
    // The extra reference keeps the buffer alive after zip_close releases the archive's reference,
    // so its bytes can be read back below; keep drops that reference on every return.
    zip_source_keep(buffer);
    std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> keep(buffer, zip_source_free);
    // ZIP_TRUNCATE starts from an empty archive in the buffer.
    zip_t* za = zip_open_from_source(buffer, ZIP_TRUNCATE, &ze);
    if (!za) {
        const QString t = zip_error_text(&ze);
        zip_error_fini(&ze);
        return fail(t);
    }
    zip_error_fini(&ze);
    // The password goes through the same to_gbk conversion as in read_menu_file, so non-ASCII
    // passwords yield the same key bytes on both sides.
    const QByteArray pw = to_gbk(password);
    // With freep 0 the source does not own entry's bytes; entry is the caller's array and outlives
    // zip_close inside this function.
    zip_source_t* data = zip_source_buffer(za, entry.constData(), zip_uint64_t(entry.size()), 0);
    const zip_int64_t index = data ? zip_file_add(za, k_entry, data, ZIP_FL_ENC_GUESS) : -1;
    if (index < 0) {
        // A source that zip_file_add did not take must be freed here; once added, the archive owns
        // it.
        if (data)
            zip_source_free(data);
    }
    if (index < 0 || zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) != 0 ||
        // The entry keeps the time the data was made: the encryption header's check byte is
        // taken from that time too, so setting another time here would make the file unreadable.
        zip_file_set_encryption(za, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, pw.constData()) != 0) {
        const QString t = zip_error_text(zip_get_error(za));
        zip_discard(za);
        return fail(t);
    }
    // zip_close writes the finished archive into buffer; on failure the archive is discarded
    // instead.
    if (zip_close(za) != 0) {
        const QString t = zip_error_text(zip_get_error(za));
        zip_discard(za);
        return fail(t);
    }
    zip_stat_t st;
    // After the close, buffer holds the archive: its size comes from stat, and it is reopened to
    // copy the bytes out.
    if (zip_source_stat(buffer, &st) != 0 || zip_source_open(buffer) != 0)
        return fail(zip_error_text(zip_source_error(buffer)));
    QByteArray out(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_source_read(buffer, out.data(), st.size);
    zip_source_close(buffer);
    if (got != zip_int64_t(st.size))
        return fail(zip_error_text(zip_source_error(buffer)));
    return out;
}

std::optional<QByteArray> menu_file_bytes(Sql& sql, int sid, const QString& password, QString* error) {
    const std::optional<QString> json = menu_file_json(sql, sid, error);
    if (!json)
        return std::nullopt;
    return make_menu_archive(menu_json_to_gbk(*json), password, error);
}

MenuFileResult export_menu_file(Sql& sql, int sid, const QString& file, const QString& password) {
    MenuFileResult r;
    r.path = cu_file_name(file);
    QString error;
    const std::optional<QByteArray> bytes = menu_file_bytes(sql, sid, password, &error);
    if (!bytes) {
        r.message = error;
        return r;
    }
    // Written beside the target and renamed over it when complete.
    QSaveFile f(r.path);
    if (!f.open(QIODevice::WriteOnly)) {
        r.detail = f.errorString();
        r.message = QStringLiteral("无法创建文件 %1 (文件夹不存在或没有写入权限)").arg(r.path);
        return r;
    }
    // A short write or a failed commit cancels the save, so an existing target file stays as it
    // was.
    if (f.write(*bytes) != bytes->size() || !f.commit()) {
        r.detail = f.errorString();
        f.cancelWriting();
        r.message = QStringLiteral("写入文件 %1 失败 (磁盘已满或没有写入权限)").arg(r.path);
        return r;
    }
    r.ok = true;
    return r;
}

MenuFileText read_menu_file(const QString& path, const QString& password) {
    MenuFileText r;
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!za) {
        // A file that is not a ZIP, or an inconsistent ZIP, counts as not a menu file; any other
        // open error, such as a missing file or denied access, gives the unreadable message with
        // the path.
        if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS)
            r.message = k_not_menu_file;
        else
            r.message = QStringLiteral("文件无法读取: ") + path;
        return r;
    }
    // Every return below discards the archive, which was opened read-only.
    std::unique_ptr<zip_t, void (*)(zip_t*)> archive(za, zip_discard);
    zip_stat_t st;
    if (zip_stat(za, k_entry, 0, &st) != 0) {
        r.message = k_not_menu_file;
        return r;
    }
    // The declared size is checked only when the header supplies it; the read loop enforces the
    // cap again on the bytes actually produced.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > k_entry_limit) {
        r.message = k_not_menu_file;
        return r;
    }
    // This only selects which failure message appears below.
    const bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    const QByteArray pw = to_gbk(password);
    zip_file_t* zf = zip_fopen_encrypted(za, k_entry, 0, pw.constData());
    if (!zf) {
        // A missing or wrong password gives the password message, an unsupported method gives the
        // format message, and anything else counts as not a menu file.
        const int e = zip_error_code_zip(zip_get_error(za));
        r.message = e == ZIP_ER_WRONGPASSWD || e == ZIP_ER_NOPASSWD ? k_wrong_password
                    : e == ZIP_ER_ENCRNOTSUPP || e == ZIP_ER_COMPNOTSUPP
                        ? QStringLiteral("文件格式错误,不支持的压缩或加密方式")
                        : k_not_menu_file;
        return r;
    }
    QByteArray bytes;
    char chunk[64 * 1024];
    bool failed = false;
    for (;;) {
        const zip_int64_t n = zip_fread(zf, chunk, sizeof chunk);
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0)
            break;
        bytes.append(chunk, qsizetype(n));
        // An entry that inflates past 64 MiB is abandoned, whatever size its header declared.
        if (zip_uint64_t(bytes.size()) > k_entry_limit) {
            failed = true;
            break;
        }
    }
    // The CRC is checked at the end of the entry: a wrong password whose check byte happened to
    // match ends here (or earlier, in the inflater).
    if (zip_fclose(zf) != 0)
        failed = true;
    if (failed) {
        r.message = encrypted ? QStringLiteral("文件密码不符或文件已损坏,无法打开")
                              : QStringLiteral("文件已损坏,无法读取");
        return r;
    }
    r.text = from_gbk(bytes);
    r.ok = true;
    return r;
}

} // namespace yb
