/*
 * Turns PNG files into RGBA pictures through libpng's simplified API. The bundle lookup by name
 * ends in the same file reader, where an empty path gives null.
 */
#include "External/UIKit/UIImage.h"

#include "External/Foundation/NSBundle.h"

#include <png.h>

#include <cstring>
#include <filesystem>

namespace
{
// "@2x" or "@3x" before the extension: the picture's pixels per point.
CGFloat ScaleOfFileName(const std::string& path)
{
    const std::string stem = std::filesystem::path(path).stem().string();
    if (stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0)
        return 3;
    if (stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0)
        return 2;
    return 1;
}
} // namespace

std::shared_ptr<UIImage> UIImage::ImageWithContentsOfFile(const std::string& path)
{
    if (path.empty())
        return nullptr;
    png_image image;
    // libpng needs the struct zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return nullptr;
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGBA;
    auto result = std::make_shared<UIImage>();
    result->m_Pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result->m_Pixels.data(), 0, nullptr))
    {
        png_image_free(&image);
        return nullptr;
    }
    result->m_Width = int32_t(image.width);
    result->m_Height = int32_t(image.height);
    result->m_Scale = ScaleOfFileName(path);
    result->m_Path = path;
    return result;
}

std::shared_ptr<UIImage> UIImage::ImageNamed(const std::string& name)
{
    return ImageWithContentsOfFile(NSBundle::MainBundle().PathForResource(name, "png"));
}

// The base is built before m_Image, so the size is read before the picture is moved away.
UIImageView::UIImageView(std::shared_ptr<UIImage> image)
    : UIView(CGRect{{0, 0}, image ? image->Size() : CGSize{}}), m_Image(std::move(image))
{
}

std::vector<std::shared_ptr<UIView>> LoadNibNamed(const std::string& name)
{
    if (NSBundle::MainBundle().PathForResource(name, "nib").empty())
        return {};
    auto view = std::make_shared<UIView>();
    view->SetAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    return {view};
}
