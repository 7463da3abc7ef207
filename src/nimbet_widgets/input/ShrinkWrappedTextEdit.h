#pragma once
// A text edit whose height follows its document between a minimum and a maximum number of lines,
// for multi-line properties in forms.

#include <QtWidgets/QTextEdit>

class ShrinkWrappedTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit ShrinkWrappedTextEdit(QWidget* parent = nullptr);

    QSize sizeHint() const override { return m_cachedSizeHint; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    unsigned int minimumLines() const { return m_minimumLines; }
    unsigned int maximumLines() const { return m_maximumLines; }
    // 0 = no minimum (50 pixels); a non-zero maximum below it is raised to it.
    void setMinimumLines(unsigned int lines);
    // 0 = no maximum; a larger minimum is lowered to it.
    void setMaximumLines(unsigned int lines);

public slots:
    void updateSizeHint();

private:
    unsigned int m_minimumLines = 0;
    unsigned int m_maximumLines = 0;
    QSize m_cachedSizeHint{-1, -1};
};
