#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>

class QAction;
class QVBoxLayout;

namespace yb {

/// How one element of the command bar is painted: a solid colour or a two-colour gradient,
/// an optional frame and an optional small glyph.
struct BarStyle {
    QColor top;
    QColor bottom;           ///< equal to `top` for a solid colour
    bool horizontal = false; ///< gradient direction
    QColor frame;            ///< invalid: no frame
    QColor text = Qt::black;
    QString glyph; ///< drawn at the right edge, e.g. "›"
};

/// The look of a button in its three states.
struct BarLook {
    BarStyle normal;
    BarStyle hot;
    BarStyle pressed;
};

/// A button of the bar drawn by the program itself: page header or command.
class BarButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Header, Command };
    BarButton(Kind kind, BarLook look, QWidget* parent = nullptr);

    /// Shows the action's caption and icon and follows its visibility and enabled state.
    void bind(QAction* action);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    Kind m_kind;
    BarLook m_look;
    bool m_hot = false;
};

/// The outlook-style command bar down the left edge: pages with a header button each, one page
/// open at a time, its command buttons on a white page.
class CommandBar : public QWidget {
    Q_OBJECT
public:
    explicit CommandBar(QWidget* parent = nullptr);

    void add_page(const QString& caption, const QColor& accent, const QList<QAction*>& actions);
    void open_page(int index);
    int open_page_index() const { return m_open; }
    int page_count() const { return int(m_pages.size()); }
    /// The command buttons of a page (for tests and screenshots).
    QList<BarButton*> buttons_of(int page) const;

signals:
    void page_opened(int index);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Page {
        BarButton* header;
        QWidget* body;
    };
    void relayout();

    QVBoxLayout* m_layout;
    std::vector<Page> m_pages;
    int m_open = -1;
};

} // namespace yb
