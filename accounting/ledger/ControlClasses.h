// The controls the accounting screens' declarations name that no base screen registers with the component classes.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace ledger {

inline void RegisterControlClasses()
{
    if (!GetClass(TComponent::ClassNameOf(typeid(TDateTimePicker)))) RegisterComponentClass<TDateTimePicker>();
    if (!GetClass(TComponent::ClassNameOf(typeid(TSpinEdit)))) RegisterComponentClass<TSpinEdit>();
    if (!GetClass(TComponent::ClassNameOf(typeid(TRadioGroup)))) RegisterComponentClass<TRadioGroup>();
    if (!GetClass(TComponent::ClassNameOf(typeid(TComboBox)))) RegisterComponentClass<TComboBox>();
    if (!GetClass(TComponent::ClassNameOf(typeid(TEdit)))) RegisterComponentClass<TEdit>();
}

}   // namespace ledger
