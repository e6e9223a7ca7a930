// Short forms of the tween factories, as the game writes them: DO::Move(transform, p, 1).
// Value tweens of things that live outside the engine core (UI images, texts, canvas groups,
// audio sources, materials) take the owning object and a getter and a setter, so that each such
// component can add its own one-line shortcut on top of these.
#pragma once

#include "platform/tween/Tween.h"

namespace engine::DO {

// Declared here are functions named like the engine's Color, Vector2, Vector3 and Sequence
// types, so inside this namespace those types are always written with `engine::`.

inline Tween Move(Transform* t, const engine::Vector3& end, float duration) {
    return Tweens::Move(t, end, duration);
}
inline Tween MoveX(Transform* t, float end, float duration) {
    return Tweens::MoveX(t, end, duration);
}
inline Tween MoveY(Transform* t, float end, float duration) {
    return Tweens::MoveY(t, end, duration);
}
inline Tween MoveZ(Transform* t, float end, float duration) {
    return Tweens::MoveZ(t, end, duration);
}
inline Tween LocalMove(Transform* t, const engine::Vector3& end, float duration) {
    return Tweens::LocalMove(t, end, duration);
}
inline Tween LocalMoveX(Transform* t, float end, float duration) {
    return Tweens::LocalMoveX(t, end, duration);
}
inline Tween LocalMoveY(Transform* t, float end, float duration) {
    return Tweens::LocalMoveY(t, end, duration);
}
inline Tween LocalMoveZ(Transform* t, float end, float duration) {
    return Tweens::LocalMoveZ(t, end, duration);
}
// World rotation to Euler angles in degrees.
inline Tween Rotate(Transform* t, const engine::Vector3& endEuler, float duration,
                    RotateMode mode = RotateMode::Shortest) {
    return Tweens::Rotate(t, endEuler, duration, mode);
}
// Local rotation to Euler angles in degrees.
inline Tween LocalRotate(Transform* t, const engine::Vector3& endEuler, float duration,
                         RotateMode mode = RotateMode::Shortest) {
    return Tweens::LocalRotate(t, endEuler, duration, mode);
}
inline Tween Scale(Transform* t, const engine::Vector3& end, float duration) {
    return Tweens::Scale(t, end, duration);
}
inline Tween Scale(Transform* t, float end, float duration) {
    return Tweens::Scale(t, end, duration);
}
inline Tween ScaleX(Transform* t, float end, float duration) {
    return Tweens::ScaleX(t, end, duration);
}
inline Tween ScaleY(Transform* t, float end, float duration) {
    return Tweens::ScaleY(t, end, duration);
}
inline Tween ScaleZ(Transform* t, float end, float duration) {
    return Tweens::ScaleZ(t, end, duration);
}
inline Tween ShakePosition(Transform* t, float duration, const engine::Vector3& strength, int vibrato = 10,
                           float randomness = 90, bool fadeOut = true) {
    return Tweens::ShakePosition(t, duration, strength, vibrato, randomness, fadeOut);
}
inline Tween ShakePosition(Transform* t, float duration, float strength = 1, int vibrato = 10,
                           float randomness = 90, bool fadeOut = true) {
    return Tweens::ShakePosition(t, duration, strength, vibrato, randomness, fadeOut);
}
inline Tween ShakeRotation(Transform* t, float duration, const engine::Vector3& strength, int vibrato = 10,
                           float randomness = 90, bool fadeOut = true) {
    return Tweens::ShakeRotation(t, duration, strength, vibrato, randomness, fadeOut);
}
inline Tween ShakeRotation(Transform* t, float duration, float strength = 90, int vibrato = 10,
                           float randomness = 90, bool fadeOut = true) {
    return Tweens::ShakeRotation(t, duration, strength, vibrato, randomness, fadeOut);
}

// Plain values through a getter and a setter; `target` (optional) owns the value.
inline Tween Float(TweenGetter<float> get, TweenSetter<float> set, float end, float duration,
                   const Object* target = nullptr) {
    return Tweens::ToFloat(std::move(get), std::move(set), end, duration, target);
}
inline Tween Int(TweenGetter<int> get, TweenSetter<int> set, int end, float duration,
                 const Object* target = nullptr) {
    return Tweens::ToInt(std::move(get), std::move(set), end, duration, target);
}
inline Tween Vector2(TweenGetter<engine::Vector2> get, TweenSetter<engine::Vector2> set,
                     const engine::Vector2& end, float duration, const Object* target = nullptr) {
    return Tweens::ToVector2(std::move(get), std::move(set), end, duration, target);
}
inline Tween Vector3(TweenGetter<engine::Vector3> get, TweenSetter<engine::Vector3> set,
                     const engine::Vector3& end, float duration, const Object* target = nullptr) {
    return Tweens::ToVector3(std::move(get), std::move(set), end, duration, target);
}

// Colour of `target` (an image, a text, a material...).
inline Tween Color(const Object* target, TweenGetter<engine::Color> get, TweenSetter<engine::Color> set,
                   const engine::Color& end, float duration) {
    return Tweens::ToColor(std::move(get), std::move(set), end, duration, target);
}
// Alpha of `target`'s colour; the other channels are left as they are.
inline Tween Fade(const Object* target, TweenGetter<engine::Color> get, TweenSetter<engine::Color> set,
                  float endAlpha, float duration) {
    return Tweens::ToAlpha(std::move(get), std::move(set), endAlpha, duration, target);
}
// Alpha held as a number of its own (a canvas group's alpha, an audio source's volume).
inline Tween Fade(const Object* target, TweenGetter<float> get, TweenSetter<float> set, float endAlpha,
                  float duration) {
    return Tweens::ToFloat(std::move(get), std::move(set), endAlpha, duration, target);
}
// Fill amount (0 to 1) of `target`, a filled image.
inline Tween FillAmount(const Object* target, TweenGetter<float> get, TweenSetter<float> set, float end,
                        float duration) {
    return Tweens::ToFloat(std::move(get), std::move(set), end, duration, target);
}

inline Tween DelayedCall(float delay, TweenCallback fn, bool ignoreTimeScale = true) {
    return Tweens::DelayedCall(delay, std::move(fn), ignoreTimeScale);
}
inline engine::Sequence Sequence() {
    return Tweens::NewSequence();
}

} // namespace engine::DO
