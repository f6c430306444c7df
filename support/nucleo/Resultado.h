#pragma once
// What a step gives back: its value, or the Falha that kept it from one; never
// both, never neither. The one shape of "it may fail" for transports,
// destinations, notifiers, the procedure and the restore, in place of
// exceptions carrying sentences, empty strings meaning success, output
// parameters and pairs of flags.
//
//   Resultado<QByteArray> r = Le(caminho);
//   if (!r)
//       return r.falha().naEtapa(QStringLiteral("Leitura"));
//   Usa(*r);
//
// Resultado<> (void) is a step with nothing to give back but whether it worked.
#include "nucleo/Falha.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

template <class T = void>
class [[nodiscard]] Resultado {
    static_assert(!std::is_same_v<std::decay_t<T>, Falha>, "a Falha is the failure, not a value");

public:
    Resultado(T valor) : estado_(std::in_place_index<0>, std::move(valor)) {}
    Resultado(Falha falha) : estado_(std::in_place_index<1>, std::move(falha)) {}

    bool ok() const { return estado_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok(): asking a failure for its value is a bug of the caller.
    const T& valor() const& { return std::get<0>(estado_); }
    T& valor() & { return std::get<0>(estado_); }
    T&& valor() && { return std::get<0>(std::move(estado_)); }
    const T& operator*() const& { return valor(); }
    T& operator*() & { return valor(); }
    const T* operator->() const { return &valor(); }
    T* operator->() { return &valor(); }

    // Only when !ok().
    const Falha& falha() const { return std::get<1>(estado_); }

    T valorOu(T alternativa) const& { return ok() ? valor() : std::move(alternativa); }

    // The failure, if any, as an optional: what a caller keeps when the value
    // itself is not needed.
    std::optional<Falha> falhaSeHouver() const { return ok() ? std::nullopt : std::optional<Falha>(falha()); }

private:
    std::variant<T, Falha> estado_;
};

template <>
class [[nodiscard]] Resultado<void> {
public:
    Resultado() = default;
    Resultado(Falha falha) : falha_(std::move(falha)) {}

    bool ok() const { return !falha_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Falha& falha() const { return *falha_; }
    const std::optional<Falha>& falhaSeHouver() const { return falha_; }

private:
    std::optional<Falha> falha_;
};
