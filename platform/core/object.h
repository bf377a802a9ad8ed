// The implementation base of every platform object: reference count, interface lookup and the
// live-object registry.
#pragma once

#include <atomic>
#include <optional>
#include <string_view>

#include "platform/com.h"

namespace platform {

void RegisterLiveObject(std::string_view typeName);
void UnregisterLiveObject(std::string_view typeName);

// Returns the injected result when a fault is pending for `function` (consuming it), and counts the call.
std::optional<HRESULT> TakeFault(std::string_view function);

// Implements IUnknown for an object whose most derived public interface is `Interface`.
// `typeName` names the object in the registry. Derived classes answer extra interfaces in Query().
template <class Interface>
class Object : public Interface {
public:
    explicit Object(std::string_view typeName) : typeName_(typeName) { RegisterLiveObject(typeName_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { UnregisterLiveObject(typeName_); }

    HRESULT QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = Query(riid);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    ULONG RefCount() const { return refs_; }

protected:
    // The pointer for `riid` without a reference added, or null.
    virtual void* Query(REFIID riid) {
        if (riid == IID_IUnknown) return static_cast<IUnknown*>(this);
        return nullptr;
    }

private:
    std::atomic<ULONG> refs_{1};
    std::string_view typeName_;
};

// A reference-counting pointer for use inside the layer.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Takes over a reference the caller already owns.
    static Ref Adopt(T* p) {
        Ref r;
        r.p_ = p;
        return r;
    }
    // Adds a reference of its own.
    static Ref Share(T* p) {
        if (p) p->AddRef();
        return Adopt(p);
    }
    Ref(const Ref& o) : p_(o.p_) {
        if (p_) p_->AddRef();
    }
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Ref() {
        if (p_) p_->Release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Hands the reference to the caller.
    T* Detach() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    void Reset() { *this = Ref(); }

private:
    T* p_ = nullptr;
};

}  // namespace platform
