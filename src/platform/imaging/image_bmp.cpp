// BMP through the checked reader of the GDI layer; written as 24-bit BI_RGB.
#include <cstring>
#include <vector>

#include "platform/gdi/bmp_file.h"
#include "platform/imaging/image_codecs.h"

namespace {

void put16(std::string& out, unsigned v)
{
    out.push_back(char(v & 255));
    out.push_back(char((v >> 8) & 255));
}
void put32(std::string& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

namespace {

// A BMP file's rows as the imaging kit gives them: blue, green, red, with
// the fourth byte of a 32-bit file as alpha when any pixel's is not 0 (a
// file whose fourth bytes are all 0 carries no transparency).
class kit_rows : public platform::bmp_row_reader {
public:
    explicit kit_rows(CxImageRows& rows) : rows_(rows) {}
    const char* begin(int width, int height, int bits, bool fourth_byte_used) override
    {
        width_ = width;
        narrow_ = bits == 32 && !fourth_byte_used;
        if (narrow_)
            row_.resize(std::size_t(width) * 3);
        return rows_.Begin(width, height, bits == 32 && fourth_byte_used);
    }
    const char* row(int y, const BYTE* pixels) override
    {
        if (!narrow_)
            return rows_.Row(y, pixels);
        for (int x = 0; x < width_; ++x) {
            row_[std::size_t(x) * 3] = pixels[x * 4];
            row_[std::size_t(x) * 3 + 1] = pixels[x * 4 + 1];
            row_[std::size_t(x) * 3 + 2] = pixels[x * 4 + 2];
        }
        return rows_.Row(y, row_.data());
    }

private:
    CxImageRows& rows_;
    std::vector<BYTE> row_;
    int width_ = 0;
    bool narrow_ = false;
};

}  // namespace

const char* image_codecs::decode_bmp(const BYTE* data, std::size_t size, CxImageRows& rows)
{
    kit_rows reader(rows);
    return platform::read_bmp_rows(data, size, reader);
}

const char* image_codecs::decode_bmp_file(const AnsiString& path, CxImageRows& rows)
{
    kit_rows reader(rows);
    bool opened = false;
    const char* why = platform::read_bmp_file_rows(path.c_str(), reader, &opened);
    return opened ? why : "cannot read the file";
}

bool image_codecs::encode_bmp(const CxImage& image, std::string& out)
{
    const std::uint32_t stride = image.GetEffWidth();
    const std::uint32_t bits = stride * image.GetHeight();
    out.reserve(54 + bits);
    out += "BM";
    put32(out, 54 + bits);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, image.GetWidth());
    put32(out, image.GetHeight());
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);  // BI_RGB
    put32(out, bits);
    put32(out, 3780);  // 96 dots per inch
    put32(out, 3780);
    put32(out, 0);
    put32(out, 0);
    out.append(reinterpret_cast<const char*>(image.GetBits(0)), bits);
    return true;
}
