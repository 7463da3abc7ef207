#pragma once
// A wizard page whose size changes while it is shown: on each layout request it makes its
// wizard lay itself out again for the page's new size.

#include <QtWidgets/QWizardPage>

class DynamicWizardPage : public QWizardPage {
    Q_OBJECT
public:
    using QWizardPage::QWizardPage;

protected:
    bool event(QEvent* event) override;
};
