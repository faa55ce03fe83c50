// Action parameters: literals, bindings, clearing.
#include "platform/fsm/parameter.h"

#include "platform/engine/core/game_object.h"
#include "platform/fsm/state_action.h"
#include "platform/fsm/state_machine.h"

namespace fsm {

namespace {
const Data kNoValue{};
}

Parameter::Parameter(VariableType type, ObjectType objectType, VariableType elementType)
    : literal_(std::string(), type, objectType, elementType) {}

Parameter::Parameter(const Parameter& other)
    : literal_(other.literal_), useVariable_(other.useVariable_), variableName_(other.variableName_),
      hasValue_(other.hasValue_) {}

Parameter& Parameter::operator=(const Parameter& other) {
    if (this != &other) {
        literal_ = other.literal_;
        useVariable_ = other.useVariable_;
        variableName_ = other.variableName_;
        bound_.reset();
        hasValue_ = other.hasValue_;
    }
    return *this;
}

void Parameter::UseVariable(std::string variableName) {
    useVariable_ = true;
    variableName_ = std::move(variableName);
    bound_.reset();
    hasValue_ = true;
}

void Parameter::Clear() {
    literal_ = Variable(std::string(), literal_.Type(), literal_.GetObjectType(), literal_.ElementType());
    useVariable_ = false;
    variableName_.clear();
    bound_.reset();
    hasValue_ = false;
}

bool Parameter::Accepts(const Variable& v) const { return v.Type() == literal_.Type(); }

bool Parameter::Bind(const StateMachine& fsm) {
    bound_.reset();
    if (!useVariable_ || variableName_.empty()) return true;
    for (const auto& v : fsm.Variables())
        if (v->Name() == variableName_ && Accepts(*v)) {
            bound_ = v;
            return true;
        }
    return false;
}

bool Parameter::BindTo(const std::shared_ptr<Variable>& variable) {
    if (!variable || !Accepts(*variable)) return false;
    useVariable_ = true;
    variableName_ = variable->Name();
    bound_ = variable;
    hasValue_ = true;
    return true;
}

VariableType Parameter::Type() const {
    if (auto v = bound_.lock()) return v->Type();
    return literal_.Type();
}

const ObjectType& Parameter::GetObjectType() const {
    if (auto v = bound_.lock()) return v->GetObjectType();
    return literal_.GetObjectType();
}

VariableType Parameter::ElementType() const {
    if (auto v = bound_.lock()) return v->ElementType();
    return literal_.ElementType();
}

const Data& Parameter::GetData() const {
    if (auto v = bound_.lock()) return v->Get();
    if (useVariable_) return kNoValue;
    return literal_.Get();
}

std::string Parameter::ToText() const {
    if (auto v = bound_.lock()) return v->ToText();
    if (useVariable_ || !hasValue_) return {};
    return literal_.ToText();
}

bool Parameter::SetData(const Data& data) {
    if (auto v = bound_.lock()) return v->Set(data);
    if (useVariable_) return false;
    if (!literal_.Set(data)) return false;
    hasValue_ = true;
    return true;
}

bool Parameter::SetLiteral(const Data& data) {
    if (!Fits(literal_.Type(), data)) return false;
    useVariable_ = false;
    variableName_.clear();
    bound_.reset();
    literal_.Set(data);
    hasValue_ = true;
    return true;
}

const Variable& Parameter::Target() const {
    if (auto v = bound_.lock()) return *v;
    return literal_;
}

Variable* Parameter::MutableTarget() {
    if (auto v = bound_.lock()) return v.get();
    if (useVariable_) return nullptr;
    return &literal_;
}

// ---------------------------------------------------------------- typed kinds

GameObjectParam& GameObjectParam::operator=(engine::GameObject* go) {
    SetLiteral(ObjectRef(go));
    return *this;
}

engine::GameObject* GameObjectParam::Value() const {
    const Data& d = GetData();
    if (const ObjectRef* r = std::get_if<ObjectRef>(&d)) return r->As<engine::GameObject>();
    return nullptr;
}

void GameObjectParam::SetValue(engine::GameObject* go) { SetData(ObjectRef(go)); }

void ObjectParam::SetObjectType(ObjectType objectType) {
    const Data keep = literal_.Get();
    literal_ = Variable(std::string(), VariableType::Object, objectType);
    literal_.Set(keep);
}

engine::Object* ObjectParam::Value() const {
    const Data& d = GetData();
    if (const ObjectRef* r = std::get_if<ObjectRef>(&d)) return r->Get();
    return nullptr;
}

void ArrayParam::SetElementType(VariableType elementType, ObjectType objectType) {
    literal_ = Variable(std::string(), VariableType::Array, objectType, elementType);
    useVariable_ = false;
    variableName_.clear();
    bound_.reset();
    hasValue_ = true;
}

bool ArrayParam::Accepts(const Variable& v) const {
    if (v.Type() != VariableType::Array) return false;
    return literal_.ElementType() == VariableType::None || literal_.ElementType() == v.ElementType();
}

void AnyParam::SetType(VariableType type, ObjectType objectType) {
    literal_ = Variable(std::string(), type, objectType);
}

int AnyParam::IntLiteral() const { return literal_.GetAs<int>(); }

bool AnyParam::Accepts(const Variable&) const { return true; }

void OwnerDefault::Clear() {
    ownerOption = Option::UseOwner;
    gameObject.Clear();
}

engine::GameObject* OwnerDefault::Resolve(const StateAction& action) const {
    if (ownerOption == Option::UseOwner) return action.Owner();
    engine::GameObject* go = gameObject.Value();
    return engine::IsAlive(go) ? go : nullptr;
}

}  // namespace fsm
