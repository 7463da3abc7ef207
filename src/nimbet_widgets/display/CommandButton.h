#pragma once
// A large push button with a bold title and a wrapped description underneath, drawn with the
// style's push-button bevel; wizards offer their main choices with it.

#include <QtWidgets/QPushButton>

class CommandButton : public QPushButton {
public:
    explicit CommandButton(QWidget* parent = nullptr);

    // Set before the button is shown: it neither repaints nor updates the geometry.
    void setDescription(const QString& description) { m_description = description; }
    const QString& description() const { return m_description; }

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

    int titleHeight() const;
    QRect titleRect() const;
    QRect descriptionRect() const;
    int descriptionHeight(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    QString m_description;
};
