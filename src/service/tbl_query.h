#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>

namespace yb {

class ServiceClient;

/// One column of a remote table view: its width in pixels (0 hides it, but it is still filled),
/// the service's field name (also the key of the JSON rows), its caption, and whether the value
/// is text (quoted in conditions) and identifies a row.
struct coldef {
    int width = 0;
    QString field;
    QString caption;
    bool is_text = false;
    bool is_key = false;
};

/// What one page request brought: the rows (one text per column, in column order) or why it
/// failed, in the user's words.
struct TablePage {
    bool ok = false;
    QString error;
    QList<QStringList> rows;
    qint64 total = 0;
    int page_count = 0;
};

/// A service table shown page by page ("tbljson.php"): it composes a select statement from its
/// column definitions and conditions, sends it with the page wanted and keeps the page position.
/// The token is fetched once, when the view is first set up, and serves every page of its window.
/// Values of conditions are escaped for the service's SQL; table and field names are the program's.
class tbl_query {
public:
    explicit tbl_query(std::shared_ptr<ServiceClient> client);
    virtual ~tbl_query();
    tbl_query(const tbl_query&) = delete;
    tbl_query& operator=(const tbl_query&) = delete;

    /// The member's own set-up: table, page size and columns. The base keeps the table only.
    virtual void setup_member(const QString& table);

    const QString& table() const { return m_table; }
    const QList<coldef>& columns() const { return m_columns; }
    int page_size() const { return m_page_size; }
    int page_no() const { return m_page_no; }
    int page_count() const { return m_page_count; }
    qint64 total_record() const { return m_total; }
    int sort_column() const { return m_sort_column; }
    const QString& fixed_condition() const { return m_fixed; }
    void set_fixed_condition(const QString& condition) { m_fixed = condition; }
    const QString& filter() const { return m_filter; }

    /// The view's set-up: fetches the token when the view has none yet (success makes the
    /// session online, failure offline; nothing is shown), resets the sort column and composes
    /// the select text. False when there is no token.
    bool setup_view();
    bool has_token() const { return !m_token.isEmpty(); }

    /// " select f1,f2,… FROM  table where 1=1 " with the fixed condition and the filter.
    const QString& select_text() const { return m_select; }
    void compose();

    /// Filters `column` by `op` ("=") and `value` (escaped and quoted); an empty value clears the
    /// filter. Composes the select text again; the caller starts again from page 1.
    void set_filter(int column, const QString& op, const QString& value);
    /// The same for a field named by the program (an identifier, never user text).
    void set_filter_field(const QString& field, const QString& op, const QString& value);

    /// The statement sent for a page: the select text ordered by the sort column.
    QString page_statement(int sort_column) const;

    /// Requests page `page` sorted by `sort_column` (the current one when -1). Only a page that
    /// arrived whole moves the view: page number, sort column, page count and total change on
    /// success alone.
    TablePage load_page(int page, int sort_column = -1);
    /// Reloads the current page.
    TablePage load_page() { return load_page(m_page_no); }

    /// The pages the paging buttons move to; nothing where a button does nothing.
    int first_page() const { return 1; }
    std::optional<int> previous_page() const;
    std::optional<int> next_page() const;
    std::optional<int> last_page() const;

    /// "n/m"; "0/0" before the first page arrived.
    QString page_label() const;

    /// Rows a page (at least 1).
    void set_page_size(int size) { m_page_size = std::max(1, size); }

protected:
    void set_columns(QList<coldef> columns) { m_columns = std::move(columns); }

private:
    std::shared_ptr<ServiceClient> m_client;
    QString m_table;
    QList<coldef> m_columns;
    int m_page_size = 20;
    int m_page_no = 1;
    int m_page_count = 0;
    qint64 m_total = 0;
    int m_sort_column = 0;
    const QString m_sort_order = QStringLiteral(" ASC ");
    QString m_fixed;
    QString m_filter;
    QString m_select;
    bool m_token_fetched = false;
    QByteArray m_token;
    QString m_token_error;
    bool m_loaded = false;
};

/// The help articles: `id` (hidden key), `catalog`, `title`, `sdate`; 20 rows a page.
class help_http : public tbl_query {
public:
    using tbl_query::tbl_query;
    void setup_member(const QString& table) override;
};

/// A view of any service table: every field ("*"), each row's values in the order of their
/// names, sorted by the first field.
class any_table_query : public tbl_query {
public:
    using tbl_query::tbl_query;
    void setup_member(const QString& table) override;
};

/// A condition value for the service's SQL: a reverse solidus before every reverse solidus,
/// single quote and double quote.
QString escape_condition_value(const QString& value);

/// The page count of `total` rows at `page_size` rows a page (whole pages, plus one for a rest).
int page_count_for(qint64 total, int page_size);

} // namespace yb
