#pragma once
// A one-line label that shortens its text with an ellipsis to the width it gets instead of
// forcing its parent wider, and offers the whole text as a tooltip while shortened.

#include <QtWidgets/QFrame>

class ElidedLabel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    const QString& elidedText() const { return m_elidedText; }
    bool isElided() const { return m_elided; }
    void setText(const QString& text);
    void clear();

    Qt::TextElideMode elideMode() const { return m_elideMode; }
    void setElideMode(Qt::TextElideMode mode);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    void refresh();
    void invalidateSizeHint();
    // Preferred horizontally without eliding, else Maximum; changing the mode does not call it.
    void updateSizePolicy();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateElidedText();

    QString m_text;
    QString m_elidedText;
    Qt::TextElideMode m_elideMode = Qt::ElideMiddle;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_elided = false;
    mutable QSize m_cachedSizeHint;
};
