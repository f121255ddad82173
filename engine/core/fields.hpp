#pragma once
// Field reflection: each component type lists its authored fields once,
//
//   void fields(engine::Fields& f) override {
//       f("PlayerPos", PlayerPos);
//       f("levelArray", levelArray);
//   }
//
// and the same visitor loads scene files, dumps them, clones templates and backs
// the console. Supported: bool, int, float, double, std::string, enums (as int),
// Vec2/3/4, Quat (as Euler degrees), Ref<GameObject>, Ref<any Component>,
// assets by name, structs with their own fields(), and std::vector of those.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/math/math.hpp"

namespace engine {

class GameObject;
class Component;

// A type-erased reference field.
class RefSlot {
public:
    virtual ~RefSlot() = default;
    // The object the reference points at now (for a component ref, its object).
    virtual GameObject* target_object() const = 0;
    // Points the field at `object` (or the wanted component on it). False when the
    // object lacks the component type the field needs. nullptr clears it.
    virtual bool assign(GameObject* object) = 0;
    // "GameObject" or the component type's C++ name, for messages.
    virtual const char* wanted() const = 0;
};

// An asset named in a scene file (a clip, sprite, material or font). The owning
// module resolves the name when it uses it.
template <class Kind>
struct AssetName {
    using kind_type = Kind;
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const AssetName&) const = default;
};
struct ClipKind {
    static constexpr const char* kind = "clip";
};
struct SpriteKind {
    static constexpr const char* kind = "sprite";
};
struct MaterialKind {
    static constexpr const char* kind = "material";
};
struct FontKind {
    static constexpr const char* kind = "font";
};
struct VideoKind {
    static constexpr const char* kind = "video";
};
using ClipName = AssetName<ClipKind>;
using SpriteName = AssetName<SpriteKind>;
using MaterialName = AssetName<MaterialKind>;
using FontName = AssetName<FontKind>;
using VideoName = AssetName<VideoKind>;

template <class T>
concept HasFields = requires(T& t, class Fields& f) {
    t.fields(f);
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsAssetName : std::false_type {};
template <class K>
struct IsAssetName<AssetName<K>> : std::true_type {};

class Fields {
public:
    virtual ~Fields() = default;

    virtual void value(std::string_view name, bool& v) = 0;
    virtual void value(std::string_view name, std::int32_t& v) = 0;
    virtual void value(std::string_view name, std::int64_t& v) = 0;
    virtual void value(std::string_view name, float& v) = 0;
    virtual void value(std::string_view name, double& v) = 0;
    virtual void value(std::string_view name, std::string& v) = 0;
    virtual void value(std::string_view name, Vec2& v) = 0;
    virtual void value(std::string_view name, Vec3& v) = 0;
    virtual void value(std::string_view name, Vec4& v) = 0;
    virtual void value(std::string_view name, Quat& v) = 0;
    virtual void reference(std::string_view name, RefSlot& slot) = 0;
    virtual void asset(std::string_view name, const char* kind, std::string& asset_name) = 0;

    // Nested struct: visit its fields between begin and end. begin returns false
    // to skip the struct (absent from a file being loaded).
    virtual bool begin_struct(std::string_view name) = 0;
    virtual void end_struct() = 0;
    // Arrays: begin returns the element count to visit; the caller resizes to it.
    virtual std::size_t begin_array(std::string_view name, std::size_t current_size) = 0;
    virtual void begin_element(std::size_t index) = 0;
    virtual void end_element() = 0;
    virtual void end_array() = 0;

    template <class T>
    void operator()(std::string_view name, T& v) {
        visit(name, v);
    }

private:
    template <class T>
    void visit(std::string_view name, T& v);
};

namespace detail {
template <class T>
class TypedRefSlot final : public RefSlot {
public:
    explicit TypedRefSlot(Ref<T>& ref) : ref_(ref) {}
    GameObject* target_object() const override;
    bool assign(GameObject* object) override;
    const char* wanted() const override;

private:
    Ref<T>& ref_;
};
}  // namespace detail

template <class T>
void Fields::visit(std::string_view name, T& v) {
    if constexpr (std::is_enum_v<T>) {
        auto i = static_cast<std::int32_t>(v);
        value(name, i);
        v = static_cast<T>(i);
    } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, bool> ||
                         std::is_same_v<T, float> || std::is_same_v<T, double> ||
                         std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::string> ||
                         std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                         std::is_same_v<T, Vec4> || std::is_same_v<T, Quat>) {
        value(name, v);
    } else if constexpr (IsRef<T>::value) {
        detail::TypedRefSlot slot(v);
        reference(name, slot);
    } else if constexpr (IsAssetName<T>::value) {
        asset(name, T::kind_type::kind, v.name);
    } else if constexpr (IsVector<T>::value) {
        const std::size_t n = begin_array(name, v.size());
        if (n != v.size())
            v.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            begin_element(i);
            if constexpr (std::is_same_v<typename T::value_type, bool>) {
                bool b = v[i];
                visit("", b);
                v[i] = b;
            } else {
                visit("", v[i]);
            }
            end_element();
        }
        end_array();
    } else if constexpr (HasFields<T>) {
        if (begin_struct(name)) {
            v.fields(*this);
            end_struct();
        }
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot be reflected");
    }
}

}  // namespace engine
