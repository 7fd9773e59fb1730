#pragma once

// The framework's geometry: FrameworkMatrix, a column-major 4x4 float matrix
// (element (r, c) at 4c + r, the translation at 12, 13, 14);
// CanvasPlacementMatrix, which places a model canvas; ViewportMatrix, which
// keeps a zoomed and panned view inside limits; FaceDirectionTracker, which
// moves a face direction smoothly towards a target.

#include "Game/Marot2DCore/Marot2DLibrary.h"

namespace Marot2D
{
struct FrameworkMatrix : System::Object
{
    FloatArray* _tr;

    void Ctor();
    void ResetToIdentity();
    // Copies the values only when there are exactly 16 of them.
    void SetElements(FloatArray* values);
    FloatArray* Elements() { return _tr; }
    FloatArray* CopyElements();
    float At(int32_t index) { return _tr->Data()[index]; }
    float ScaleX() { return At(0); }
    float ScaleY() { return At(5); }
    float MapX(float x) { return At(0) * x + At(12); }
    float MapY(float y) { return At(5) * y + At(13); }
    float UnmapX(float x) { return (x - At(12)) / At(0); }
    float UnmapY(float y) { return (y - At(13)) / At(5); }
    static void Product(FloatArray* a, FloatArray* b, FloatArray* dst);
    void PreTranslate(float x, float y, float z = 0.0f);
    void SetTranslation(float x, float y);
    void SetTranslation(float x, float y, float z);
    void SetTranslationX(float x) { _tr->Data()[12] = x; }
    void SetTranslationY(float y) { _tr->Data()[13] = y; }
    void PreScale(float x, float y, float z = 1.0f);
    void SetScaling(float x, float y);
    void SetScaling(float x, float y, float z);
    void PreRotateX(float sine, float cosine);
    void PreRotateY(float sine, float cosine);
    void PreRotateZ(float sine, float cosine);
    void PostRotate(float degrees, float x, float y, float z);
    static FloatArray* MakeAxisRotation(float degrees, float x, float y, float z);
    static FrameworkMatrix* MakeColorAdjust(float hue, float saturation, float brightness);
    String* ToString();

    static void Describe(ri2var::ClassBuilder<FrameworkMatrix>& c);

protected:
    // this = m x this.
    void PreMultiply(const float (&m)[16]);
};

struct CanvasPlacementMatrix : FrameworkMatrix
{
    float _width;
    float _height;

    void Ctor(float width, float height);
    float GetWidth() { return _width; }
    float GetHeight() { return _height; }
    void FitWidth(float w) { SetScaling(w / _width, -(w / _width)); }
    void FitHeight(float h) { SetScaling(h / _height, -(h / _height)); }
    void PlaceAt(float x, float y) { SetTranslation(x, y); }
    void CenterAt(float x, float y) { SetTranslation(x - _width * At(0) * 0.5f, y - _height * At(5) * 0.5f); }
    void AlignLeft(float x) { SetTranslationX(x); }
    // The canvas's left edge at x, as AlignLeft.
    void PlaceX(float x) { SetTranslationX(x); }
    void AlignRight(float x) { SetTranslationX(x - _width * At(0)); }
    void AlignCenterX(float x) { SetTranslationX(x - _width * At(0) * 0.5f); }
    void AlignTop(float y) { SetTranslationY(y); }
    // The canvas's top edge at y, as AlignTop.
    void PlaceY(float y) { SetTranslationY(y); }
    void AlignBottom(float y) { SetTranslationY(y - _height * At(5)); }
    void AlignCenterY(float y) { SetTranslationY(y - _height * At(5) * 0.5f); }

    static void Describe(ri2var::ClassBuilder<CanvasPlacementMatrix>& c);
};

struct ViewportMatrix : FrameworkMatrix
{
    float _maxScale;
    float _minScale;
    float _screenLeft, _screenRight, _screenTop, _screenBottom;
    float _maxLeft, _maxRight, _maxTop, _maxBottom;

    void Ctor();
    void SetScreenBounds(float left, float right, float bottom, float top);
    void SetLimitBounds(float left, float right, float bottom, float top);
    void SetMaxScale(float value) { _maxScale = value; }
    void SetMinScale(float value) { _minScale = value; }
    float GetMaxScale() { return _maxScale; }
    float GetMinScale() { return _minScale; }
    bool AtMaxScale() { return At(0) == _maxScale; }
    bool AtMinScale() { return At(0) == _minScale; }
    // Moves by (dx, dy), less where the limit rectangle would stop covering the screen.
    void PanWithin(float dx, float dy);
    // Scales about (cx, cy), the result kept within the scale limits.
    void ZoomWithin(float cx, float cy, float scale);

    static void Describe(ri2var::ClassBuilder<ViewportMatrix>& c);
};

struct FaceDirectionTracker : System::Object
{
    float _targetX, _targetY;
    float _faceX, _faceY;
    float _velocityX, _velocityY;
    int64_t _lastTime;

    void SetTarget(float x, float y);
    float FaceX() { return _faceX; }
    float FaceY() { return _faceY; }
    void Step();

    static void Describe(ri2var::ClassBuilder<FaceDirectionTracker>& c);
};
} // namespace Marot2D
