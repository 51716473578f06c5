// Buffered binary streams over a file stream: typed little-endian reads and
// writes, big-endian 16- and 32-bit writes, length-prefixed strings.
//
// The io_ operations let one routine serve both loading and saving: on a
// reader they ignore their argument and return the value read, on a writer
// they write the argument and return it.
#pragma once

#include <cstdint>

#include "platform/core/ansi_string.h"
#include "platform/core/file_stream.h"

class c_stream {
public:
    // Takes ownership of file.
    explicit c_stream(TFileStream* file) : file_(file) {}
    virtual ~c_stream();
    c_stream(const c_stream&) = delete;
    c_stream& operator=(const c_stream&) = delete;

    virtual void read(void* buffer, int n);
    virtual void write(const void* buffer, int n);
    // Moves the position by n bytes from the current one.
    virtual void skip(int n);
    virtual int get_position();
    virtual int io_int(int value);
    virtual char io_char(char value);
    virtual bool io_bool(bool value);
    virtual AnsiString io_string(const AnsiString& value);

    TFileStream* file_stream() const { return file_; }

protected:
    TFileStream* file_;
};

// A reader. Every read that would pass the end of the file raises the load
// error ("load error"); nothing stale is ever handed back.
class c_read_stream : public c_stream {
public:
    static constexpr int buffer_size = 1024;

    explicit c_read_stream(TFileStream* file);
    ~c_read_stream() override;

    void read(void* buffer, int n) override;
    void write(const void* buffer, int n) override;  // raises "error"
    // Moves to logical position + n (absolute); a target before the start
    // raises the load error.
    void skip(int n) override;
    int get_position() override;
    int io_int(int value) override;
    char io_char(char value) override;
    bool io_bool(bool value) override;
    AnsiString io_string(const AnsiString& value) override;

    std::int32_t read_int();
    std::uint32_t read_dword();
    std::int16_t read_short();
    std::int8_t read_int8();
    std::uint8_t read_uint8()
    {
        // Single bytes come from the buffer without the general copy; PackBits
        // headers and PSD fields read this way.
        if (pos_ < fill_)
            return static_cast<std::uint8_t>(buffer_[pos_++]);
        return read_uint8_slow();
    }
    char read_char();
    bool read_bool();
    double read_double();
    double read_float();
    // A 32-bit length n, then n bytes taken as they are. A length that is
    // negative or larger than what remains raises the load error before
    // anything is allocated.
    AnsiString read_string();

    // The bytes between the logical position and the end of the file.
    std::int64_t remaining();
    std::int64_t size() const { return file_size_; }

private:
    std::uint8_t read_uint8_slow();

    char* buffer_;
    int pos_ = 0;   // next byte in the buffer
    int fill_ = 0;  // valid bytes in the buffer
    std::int64_t file_size_;
    // The file stream's position, kept here so reads need no seek call; only
    // this reader moves its file stream.
    std::int64_t file_pos_;
};

class c_write_stream : public c_stream {
public:
    static constexpr int buffer_size = 1024;

    explicit c_write_stream(TFileStream* file);
    // Flushes what is buffered (errors are lost here; call flush first to
    // see them).
    ~c_write_stream() override;

    void read(void* buffer, int n) override;  // raises "error"
    void write(const void* buffer, int n) override;
    void skip(int n) override;
    int get_position() override;
    int io_int(int value) override;
    char io_char(char value) override;
    bool io_bool(bool value) override;
    AnsiString io_string(const AnsiString& value) override;
    // Flushes, then moves to the absolute position p.
    virtual void seek(int p);

    // Writes the buffered bytes to the file; errors of the file stream
    // (EWriteError) reach the caller.
    void flush();

    void write_int(std::int32_t v);
    void write_dword(std::uint32_t v);
    void write_short(std::int16_t v);
    void write_short_be(std::int16_t v);
    void write_ushort_be(std::uint16_t v);
    void write_int_be(std::int32_t v);
    void write_int8(std::int8_t v);
    void write_uint8(std::uint8_t v)
    {
        if (used_ >= buffer_size)
            flush();
        buffer_[used_++] = static_cast<char>(v);
    }
    void write_char(char v);
    void write_bool(bool v);
    void write_double(double v);
    void write_float(double v);
    void write_string(const AnsiString& s);

private:
    char* buffer_;
    int used_ = 0;
};
