/*
 * Turns the text of an X file into a Mesh of positions, faces, normals, texture coordinates and
 * materials, throwing when the layout is not the one expected. ReadFile keeps the first line as
 * the header and hands the rest to Lexer; ReadBody then builds a tree of Objects from the tokens
 * by recursion. In that tree the numbers of one object are a flat list, so meaning comes purely
 * from the order in which a Cursor reads them. ReadFile walks the tree after parsing ends, and
 * each Cursor is closed with ExpectEnd so that surplus values are caught as well as missing ones.
 */
#include "tests/assets/x_text.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace xtext {

namespace {

struct Token {
    enum Kind { Word, Number, String, Open, Close, End } kind;
    std::string text;
};

// Semicolons and commas count as white space here, so "1.0;2.0;;" gives just the numbers 1.0 and
// 2.0. The parser therefore never sees separators and cannot check them.
class Lexer {
public:
    explicit Lexer(std::string text) : text_(std::move(text)) {}

    Token Next() {
        // Runs again after each comment or GUID, because more blanks, comments or GUIDs may
        // follow. It leaves the loop at the start of a real token or at the end of the text.
        for (;;) {
            while (pos_ < text_.size() &&
                   (std::isspace(uint8_t(text_[pos_])) || text_[pos_] == ';' || text_[pos_] == ','))
                ++pos_;
            if (pos_ + 1 < text_.size() && text_[pos_] == '/' && text_[pos_ + 1] == '/') {
                SkipLine();
            } else if (pos_ < text_.size() && text_[pos_] == '#') {
                SkipLine();
            } else if (pos_ < text_.size() && text_[pos_] == '<') {
                // A GUID: the templates' identities are not checked here.
                const size_t close = text_.find('>', pos_);
                if (close == std::string::npos) throw std::runtime_error("unterminated GUID");
                pos_ = close + 1;
            } else {
                break;
            }
        }
        if (pos_ >= text_.size()) return {Token::End, ""};
        const char c = text_[pos_];
        // The comma operator steps past the brace before the token is built, so the next call
        // starts behind it.
        if (c == '{') return ++pos_, Token{Token::Open, "{"};
        if (c == '}') return ++pos_, Token{Token::Close, "}"};
        if (c == '"') {
            // The string ends at the very next quote; a backslash has no special meaning and stays
            // in the text.
            const size_t close = text_.find('"', pos_ + 1);
            if (close == std::string::npos) throw std::runtime_error("unterminated string");
            Token t{Token::String, text_.substr(pos_ + 1, close - pos_ - 1)};
            pos_ = close + 1;
            return t;
        }
        const size_t start = pos_;
        if (c == '-' || c == '+' || c == '.' || std::isdigit(uint8_t(c))) {
            while (pos_ < text_.size() && (std::isdigit(uint8_t(text_[pos_])) || std::strchr("+-.eE", text_[pos_])))
                ++pos_;
            return {Token::Number, text_.substr(start, pos_ - start)};
        }
        // Brackets and dots belong to words so that template bodies, with members such as
        // "faces[nFaces]" or an open "[...]", pass through the lexer without an error.
        while (pos_ < text_.size() && (std::isalnum(uint8_t(text_[pos_])) || text_[pos_] == '_' || text_[pos_] == '[' ||
                                       text_[pos_] == ']' || text_[pos_] == '.'))
            ++pos_;
        // No character was consumed, so returning here would give an empty word and leave the
        // position unchanged for the next call.
        if (pos_ == start) throw std::runtime_error(std::string("unexpected character '") + c + "'");
        return {Token::Word, text_.substr(start, pos_ - start)};
    }

private:
    void SkipLine() {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    }
    std::string text_;
    size_t pos_ = 0;
};

struct Object {
    std::string type, name;
    std::vector<double> numbers;
    std::vector<std::string> strings;
    std::vector<Object> children;
};

// After the opening brace: values and nested objects up to the closing brace.
Object ReadBody(Lexer& lexer, std::string type, std::string name, std::vector<std::string>& types) {
    Object object{std::move(type), std::move(name), {}, {}, {}};
    // Recorded before any child is read, so a parent's type comes ahead of the types nested in it.
    types.push_back(object.type);
    for (;;) {
        Token t = lexer.Next();
        if (t.kind == Token::Close) return object;
        if (t.kind == Token::End) throw std::runtime_error("missing '}' in " + object.type);
        if (t.kind == Token::Number) {
            object.numbers.push_back(std::stod(t.text));
        } else if (t.kind == Token::String) {
            object.strings.push_back(t.text);
        } else if (t.kind == Token::Word) {
            // A word opens a nested object, whose name is optional: both "MeshNormals {" and
            // "Material red {" are accepted. One further token decides which form it is.
            Token next = lexer.Next();
            std::string childName;
            if (next.kind == Token::Word) {
                childName = next.text;
                next = lexer.Next();
            }
            if (next.kind != Token::Open) throw std::runtime_error("expected '{' after " + t.text);
            object.children.push_back(ReadBody(lexer, t.text, childName, types));
        } else {
            throw std::runtime_error("unexpected '{' in " + object.type);
        }
    }
}

// Reads numbers in order, failing cleanly when a count promises more than there is.
class Cursor {
public:
    Cursor(const Object& o) : object_(o) {}
    double Number() {
        if (next_ >= object_.numbers.size()) throw std::runtime_error(object_.type + " ends early");
        return object_.numbers[next_++];
    }
    // Reads a count and checks it before the caller sizes a vector by it. Negative and fractional
    // counts are refused, and itemSize is how many numbers each item takes: a count of 4 with
    // itemSize 3 needs 12 more numbers. The count itself is already consumed when the remainder is
    // computed.
    uint32_t Count(size_t itemSize) {
        const double n = Number();
        if (n < 0 || n != uint32_t(n) || n * itemSize > object_.numbers.size() - next_)
            throw std::runtime_error(object_.type + " has a count beyond its data");
        return uint32_t(n);
    }
    void ExpectEnd() const {
        if (next_ != object_.numbers.size()) throw std::runtime_error(object_.type + " has values left over");
    }

private:
    const Object& object_;
    size_t next_ = 0;
};

std::vector<Vec3> ReadVectors(Cursor& c) {
    std::vector<Vec3> out(c.Count(3));
    // Braced initialisers are evaluated left to right, which is what puts the three reads into x,
    // y and z in that order.
    for (Vec3& v : out) v = {c.Number(), c.Number(), c.Number()};
    return out;
}

std::vector<std::array<uint32_t, 3>> ReadTriangles(Cursor& c) {
    // Four numbers per face: the corner count, which must be 3, and then three indices.
    std::vector<std::array<uint32_t, 3>> out(c.Count(4));
    for (auto& f : out) {
        if (c.Number() != 3) throw std::runtime_error("a face is not a triangle");
        for (uint32_t& i : f) i = uint32_t(c.Number());
    }
    return out;
}

// Looks at direct children and returns the first match, or null if there is none. The pointer
// refers into the given object, so that object must stay alive and unchanged.
const Object* Child(const Object& o, const std::string& type) {
    for (const Object& child : o.children)
        if (child.type == type) return &child;
    return nullptr;
}

}  // namespace

Mesh ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    Mesh mesh;
    // Without a newline, find returns npos: the whole text becomes the header and the lexer gets
    // nothing, which ends in the "exactly one Mesh" error below.
    const size_t lineEnd = text.find('\n');
    mesh.header = text.substr(0, lineEnd);
    Lexer lexer(lineEnd == std::string::npos ? "" : text.substr(lineEnd));

    std::vector<Object> objects;
    for (Token t = lexer.Next(); t.kind != Token::End; t = lexer.Next()) {
        if (t.kind != Token::Word) throw std::runtime_error("expected a template or a data object");
        Token name = lexer.Next();
        // If the token after the type is already the brace, the object has no name and no further
        // token may be taken.
        Token open = name.kind == Token::Open ? name : lexer.Next();
        if (open.kind != Token::Open) throw std::runtime_error("expected '{' after " + t.text);
        if (t.text == "template") {
            mesh.templates.push_back(name.text);
            // Member declarations are not data: skip to the matching brace.
            for (int depth = 1; depth > 0;) {
                const Token inner = lexer.Next();
                if (inner.kind == Token::End) throw std::runtime_error("unterminated template " + name.text);
                depth += inner.kind == Token::Open ? 1 : inner.kind == Token::Close ? -1 : 0;
            }
        } else {
            objects.push_back(ReadBody(lexer, t.text, name.kind == Token::Word ? name.text : "", mesh.objectTypes));
        }
    }
    if (objects.size() != 1 || objects[0].type != "Mesh") throw std::runtime_error("expected exactly one Mesh");
    const Object& m = objects[0];
    Cursor c(m);
    // Positions and faces share the Mesh object's number list, so they have to be read in this
    // order.
    mesh.positions = ReadVectors(c);
    mesh.faces = ReadTriangles(c);
    c.ExpectEnd();

    if (const Object* n = Child(m, "MeshNormals")) {
        Cursor cn(*n);
        mesh.normals = ReadVectors(cn);
        mesh.normalFaces = ReadTriangles(cn);
        cn.ExpectEnd();
    }
    if (const Object* t = Child(m, "MeshTextureCoords")) {
        Cursor ct(*t);
        mesh.texcoords.resize(ct.Count(2));
        for (auto& uv : mesh.texcoords) uv = {ct.Number(), ct.Number()};
        ct.ExpectEnd();
    }
    if (const Object* list = Child(m, "MeshMaterialList")) {
        Cursor cl(*list);
        // Read as a plain number, since Count would compare it with the numbers left, whereas the
        // materials are child objects. For the values 2, 3, 0, 1, 1 there are two materials and
        // three faces, using materials 0, 1 and 1.
        const uint32_t count = uint32_t(cl.Number());
        mesh.faceMaterials.resize(cl.Count(1));
        for (uint32_t& i : mesh.faceMaterials) i = uint32_t(cl.Number());
        cl.ExpectEnd();
        for (const Object& child : list->children) {
            if (child.type != "Material") continue;
            Cursor cm(child);
            Material material{{cm.Number(), cm.Number(), cm.Number(), cm.Number()}, cm.Number(), ""};
            // A Material must hold eleven numbers. The first five are kept above; these six are
            // read and dropped so that ExpectEnd can still verify the total.
            for (int i = 0; i < 6; ++i) cm.Number();
            cm.ExpectEnd();
            if (const Object* file = Child(child, "TextureFilename")) {
                if (file->strings.size() != 1) throw std::runtime_error("TextureFilename without one name");
                material.texture = file->strings[0];
            }
            mesh.materials.push_back(material);
        }
        if (mesh.materials.size() != count) throw std::runtime_error("material count differs from the materials");
    }
    return mesh;
}

}  // namespace xtext
