// GetStringDictionary.
#include "statemachine/get_string_dictionary.h"

#include "platform/fsm/action_builder.h"
#include "platform/fsm/state_machine.h"

namespace ardeno::statemachine {

void GetStringDictionary::OnEnter() {
    Lookup();
    Finish();
}

void GetStringDictionary::Lookup() {
    const std::string key = keyName.Value();
    const fsm::Variable& keys = keyStringArray.Array();
    const fsm::Variable& data = dataStringArray.Array();
    for (int i = 0; i < keys.Length(); ++i) {
        if (fsm::DataToText(*keys.At(i)) != key) continue;
        const fsm::Data* value = data.At(i);
        if (!value) {
            ReportError("key '" + key + "' is at index " + std::to_string(i) + " but the data has only " +
                        std::to_string(data.Length()) + " elements");
            return;
        }
        storeString.SetValue(fsm::DataToText(*value));
        if (foundKeyEvent.IsSet()) Fsm()->SendEvent(foundKeyEvent.name);
        return;
    }
    if (notFoundKeyEvent.IsSet()) Fsm()->SendEvent(notFoundKeyEvent.name);
}

void GetStringDictionary::Register(fsm::ActionRegistry& registry) {
    registry.Register<GetStringDictionary>("GetStringDictionary")
        .Param("keyName", &GetStringDictionary::keyName)
        .Param("keyStringArray", &GetStringDictionary::keyStringArray)
        .Param("dataStringArray", &GetStringDictionary::dataStringArray)
        .Param("storeString", &GetStringDictionary::storeString)
        .Param("notFoundKeyEvent", &GetStringDictionary::notFoundKeyEvent)
        .Param("foundKeyEvent", &GetStringDictionary::foundKeyEvent);
}

}  // namespace ardeno::statemachine
