#pragma once

#include <QProxyStyle>

// Highlights only a selected node's label, as the platform's tree does, not
// its row up to the left edge.
class LabelSelectionStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint,
                  const QStyleOption* option,
                  const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};
