/*
 * Switches off the decoration-selected hint so selection is painted only behind an item's label;
 * other hints pass unchanged.
 */
#include "qt/LabelSelectionStyle.h"

int LabelSelectionStyle::styleHint(StyleHint hint,
                                   const QStyleOption* option,
                                   const QWidget* widget,
                                   QStyleHintReturn* returnData) const
{
    if (hint == SH_ItemView_ShowDecorationSelected)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
