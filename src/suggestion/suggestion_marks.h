// The numbered marks of the suggested parts on the selection track: a badge with the part's number
// over its start, and a line over the part. The part chosen last is drawn darker. A click on a badge
// chooses its part. Everything else of the strip lets the mouse through to what lies beneath.
#pragma once

#include <QWidget>

namespace quavix {

class Session;
class Suggestions;

class SuggestionMarks : public QWidget {
    Q_OBJECT
  public:
    // The badges' colours, shared with the marks on the waveform.
    static QColor markColour();
    static QColor currentColour();
    // The diameter of a badge.
    static constexpr int BadgeSize = 13;

    // `trackLeft` and `trackWidth`: the part of this widget's width that stands for the source, from
    // its first sample to its last.
    SuggestionMarks(Suggestions &suggestions, Session &session, QWidget *parent = nullptr);
    void setTrack(int trackLeft, int trackWidth);

    // The x of a sample, in this widget's coordinates.
    [[nodiscard]] double xOf(std::int64_t sample) const;
    // The badge of part `index`.
    [[nodiscard]] QRect badge(int index) const;

  protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void refresh();
    // The part whose badge lies at `pos`, or -1.
    [[nodiscard]] int partAt(QPoint pos) const;

    Suggestions &m_suggestions;
    Session &m_session;
    int m_trackLeft = 0;
    int m_trackWidth = 0;
};

// Draws the badge of number `number` centred on `centre`.
void paintSuggestionBadge(QPainter &p, QPointF centre, int number, bool current, const QFont &font);

} // namespace quavix
