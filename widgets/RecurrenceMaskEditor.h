#pragma once
// Small painted grids of toggle cells for picking the days of a week, the days of a month or the
// months of a year of a recurring schedule. The base class holds the selection, paints the grid
// and turns presses into toggles; the subclasses give the cell count, the column count and the
// cell labels, and offer the selection as a bit mask (bit i = cell i).
//
// A press toggles its cell at once; releasing over the same cell confirms it as a click, releasing
// anywhere else undoes the toggle, so dragging off a cell restores it.

#include <QtWidgets/QWidget>

#include <bitset>

class RecurrenceMaskEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxCells = 255;
    static constexpr int Gap = 3;

    explicit RecurrenceMaskEditor(QWidget* parent = nullptr);

    // Cells outside 0..254 are ignored (and read as clear).
    void setButtonChecked(int index, bool checked);
    bool isButtonChecked(int index) const;
    bool anyChecked() const { return m_selection.any(); }
    // A press may not clear a cell while no more than this many are selected (0: no minimum).
    void setMinimumChecked(int minimum) { m_minimumChecked = minimum; }
    int minimumChecked() const { return m_minimumChecked; }

    int buttonAt(const QPoint& point) const;
    // The cell size for the current widget size.
    QSize cellSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    virtual QString label(int index) const = 0;
    virtual int buttonCount() const = 0;
    virtual int columnCount() const = 0;

signals:
    void buttonClicked(int buttonIdx, bool checked);
    void buttonStateChanged(int buttonIdx, bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    int rowCount() const;
    // The bits of the first count cells, and their quiet replacement (signals blocked).
    quint32 maskOf(int count) const;
    void setMaskOf(int count, quint32 bits);

private:
    void toggle(int index);

    std::bitset<MaxCells> m_selection;
    int m_pressed = -1;
    bool m_pressToggled = false;
    int m_minimumChecked = 0;
};

class WeekDayMaskEditor : public RecurrenceMaskEditor {
    Q_OBJECT
public:
    using RecurrenceMaskEditor::RecurrenceMaskEditor;
    QString label(int index) const override;
    int buttonCount() const override { return 7; }
    int columnCount() const override { return 7; }
    quint32 mask() const { return maskOf(7); }
    void setMask(quint32 bits) { setMaskOf(7, bits); }
};

class MonthDayMaskEditor : public RecurrenceMaskEditor {
    Q_OBJECT
public:
    using RecurrenceMaskEditor::RecurrenceMaskEditor;
    QString label(int index) const override;
    int buttonCount() const override { return 31; }
    int columnCount() const override { return 7; }
    quint32 mask() const { return maskOf(31); }
    void setMask(quint32 bits) { setMaskOf(31, bits); }
};

class MonthMaskEditor : public RecurrenceMaskEditor {
    Q_OBJECT
public:
    using RecurrenceMaskEditor::RecurrenceMaskEditor;
    QString label(int index) const override;
    int buttonCount() const override { return 12; }
    int columnCount() const override { return 4; }
    quint32 mask() const { return maskOf(12); }
    void setMask(quint32 bits) { setMaskOf(12, bits); }
};
