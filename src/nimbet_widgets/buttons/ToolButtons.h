#pragma once
// Small tool button variants: one that follows the visibility of its default action (tool bars do
// that for their own buttons, free-standing buttons do not), one that asks a Yes/No question
// before it changes its check state, and one with a menu but without the small menu arrow.

#include <QtWidgets/QToolButton>

class NimbetToolButton : public QToolButton {
public:
    explicit NimbetToolButton(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void actionEvent(QActionEvent* event) override;
};

class ConfirmedToolButton : public NimbetToolButton {
public:
    explicit ConfirmedToolButton(QWidget* parent = nullptr);

    void setTitle(const QString& title) { m_title = title; }
    QString title() const { return m_title; }
    void setQuestion(const QString& question) { m_question = question; }
    QString question() const { return m_question; }

protected:
    void nextCheckState() override;
    // The Yes/No question; true on Yes.
    virtual bool confirm();

private:
    QString m_title;
    QString m_question;
};

class ToolButtonWithoutMenuArrow : public QToolButton {
public:
    explicit ToolButtonWithoutMenuArrow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
