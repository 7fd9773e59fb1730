#pragma once

#include "External/UIKit/UIView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A decoded picture: its pixels (RGBA, top row first) and its size in points
// (pixels over the scale, which a file name's "@2x" or "@3x" gives). Only PNG
// files are read. Immutable once made.
class UIImage
{
public:
    // Null when the file is missing or is no PNG picture this reads.
    static std::shared_ptr<UIImage> ImageWithContentsOfFile(const std::string& path);
    // The main bundle's picture of that name (its "<name>.png"), or null.
    static std::shared_ptr<UIImage> ImageNamed(const std::string& name);

    int32_t PixelWidth() const { return m_Width; }
    int32_t PixelHeight() const { return m_Height; }
    CGFloat Scale() const { return m_Scale; }
    CGSize Size() const { return CGSize{m_Width / m_Scale, m_Height / m_Scale}; }
    const std::vector<uint8_t>& Pixels() const { return m_Pixels; }
    const std::string& Path() const { return m_Path; }

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    CGFloat m_Scale = 1;
    std::vector<uint8_t> m_Pixels;
    std::string m_Path;
};

// A view that shows a picture; made with one, it takes the picture's size.
class UIImageView : public UIView
{
public:
    explicit UIImageView(CGRect frame = {}) : UIView(frame) {}
    explicit UIImageView(std::shared_ptr<UIImage> image);

    UIImage* Image() const { return m_Image.get(); }
    void SetImage(std::shared_ptr<UIImage> image) { m_Image = std::move(image); }

private:
    std::shared_ptr<UIImage> m_Image;
};

// The top-level views of an interface file of the bundle ("<name>.nib"), in
// order; empty when the bundle has none. This stand-in reads no interface
// description: the file's one view is an empty view that fills its parent.
std::vector<std::shared_ptr<UIView>> LoadNibNamed(const std::string& name);
