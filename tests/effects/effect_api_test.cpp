// The effect interfaces: creation results and messages, lookups, typed views, invalid objects.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "platform/testing.h"
#include "tests/effects/effect_fixture.h"
#include "tests/support/reasons.h"

namespace {

using namespace effecttest;

// Drives the D3DX10 effect functions and interfaces as an application would, on fixtures from disk
// and on sources in memory, and checks results, error texts and stored values. Creation goes
// through Create where the messages matter and through Load where a test needs a working effect.
// Lookups, typed views, annotations, pass descriptions, references and include handlers are then
// checked on the result. Refusal reasons, injected faults and live object counts are kept outside
// the effect, so tests call ForgetReasons before an operation whose reason they check.
class EffectApi : public EffectTest {
protected:
    // Creates an effect from a file and checks what must hold for any outcome: the result written
    // through the last parameter equals the one returned, and the error blob is a terminated
    // string. `text` may be null; otherwise it is overwritten, with "" when there is no blob. The
    // caller owns an effect that is handed back.
    HRESULT Create(const std::string& path, std::string* text, ID3D10Effect** effect, const char* profile = "fx_4_0") {
        ID3D10Blob* errors = nullptr;
        // A value that is not an expected result, so a call that leaves the parameter unwritten
        // fails the comparison below.
        HRESULT reported = 1234;
        HRESULT hr =
            D3DX10CreateEffectFromFileA(path.c_str(), nullptr, nullptr, profile, D3D10_SHADER_ENABLE_STRICTNESS, 0,
                                        device, nullptr, nullptr, effect, &errors, &reported);
        EXPECT_EQ(reported, hr);
        if (text) *text = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
        if (errors) {
            // The blob's size includes the terminating zero, which lets callers print the pointer
            // directly.
            EXPECT_EQ(errors->GetBufferSize(), std::strlen(static_cast<const char*>(errors->GetBufferPointer())) + 1);
            errors->Release();
        }
        return hr;
    }
};

TEST_F(EffectApi, FailuresReturnAResultAndTheCompilersText) {
    struct Case {
        std::string path;
        const char* profile;
        HRESULT result;
        std::string text;
    };
    const std::string missing = Fixture("no_such_file.fx");
    const std::string hlsl = Fixture("malformed/hlsl_error.fx");
    // Three stages can fail: opening the file, accepting the profile and compiling the shader. A
    // missing file has its own result code, the others give E_FAIL. The first two messages name
    // the file without a position, as there is no line to point at.
    for (const Case& c :
         {Case{missing, "fx_4_0", D3D10_ERROR_FILE_NOT_FOUND, missing + ": error: cannot open file\n"},
          Case{Fixture("valid/solid_colour.fx"), "fx_5_0", E_FAIL,
               Fixture("valid/solid_colour.fx") + ": error: profile 'fx_5_0' is not supported; use fx_4_0\n"},
          Case{hlsl, "fx_4_0", E_FAIL, hlsl + "(7,21): error: undeclared identifier 'undeclaredThing'"}}) {
        SCOPED_TRACE(c.path);
        // Starts as a pointer that is not null, so the check below proves that a failed creation
        // writes null.
        ID3D10Effect* effect = reinterpret_cast<ID3D10Effect*>(1);
        std::string text;
        EXPECT_EQ(Create(c.path, &text, &effect, c.profile), c.result);
        EXPECT_EQ(effect, nullptr);
        // A prefix test: the compiler's text may go on after the expected part.
        EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
    }
}

TEST_F(EffectApi, InjectedFaultsAndDeviceFailuresAreReturned) {
    // S_FALSE counts as success to the SUCCEEDED macro, so a caller that tests only that would go
    // on with a null effect. The result must come back unchanged, with no effect and no text.
    platform::InjectFault("D3DX10CreateEffectFromFileA", S_FALSE);
    ID3D10Effect* effect = nullptr;
    std::string text = "unset";
    EXPECT_EQ(Create(Fixture("valid/solid_colour.fx"), &text, &effect), S_FALSE);
    EXPECT_EQ(effect, nullptr);
    EXPECT_EQ(text, "");
    // This fault strikes later, when the compiled effect creates its device objects. The first
    // fault must be used up by now, or this creation would return S_FALSE again. The text has to
    // name the state block whose object could not be made.
    platform::InjectFault("CreateBlendState", E_OUTOFMEMORY);
    // Drops the reasons left by the first creation, so that reasons[0] below belongs to this one.
    testsupport::ForgetReasons();
    EXPECT_EQ(Create(Fixture("valid/state_blocks.fx"), &text, &effect), E_OUTOFMEMORY);
    EXPECT_EQ(effect, nullptr);
    EXPECT_NE(text.find("error: the device cannot create blend state 'alphaBlend'"), std::string::npos) << text;
    // The device's own refusal names the effect that was being made, and its file.
    auto reasons = platform::TakeDiagnostics();
    // Asserted because the first entry is read next. The first reason is the device's own,
    // prefixed with the creating function and the effect's file.
    ASSERT_GE(reasons.size(), 2u);
    EXPECT_EQ(reasons[0].text, "D3DX10CreateEffectFromFileA: " + Fixture("valid/state_blocks.fx") +
                                   ": CreateBlendState: fault injected by a test");
    EXPECT_EQ(reasons[0].code, E_OUTOFMEMORY);
    // Validation only: built, then given back.
    EXPECT_EQ(Create(Fixture("valid/solid_colour.fx"), nullptr, nullptr), S_FALSE);
}

// The lookups are compared by pointer: one variable, technique, pass or buffer is one object,
// however it was found, so callers may compare these pointers.
TEST_F(EffectApi, LooksUpVariablesByIndexNameAndSemantic) {
    auto effect = Load("valid/solid_colour.fx");
    ASSERT_TRUE(effect);
    D3D10_EFFECT_DESC desc;
    ASSERT_EQ(effect->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.GlobalVariables, 2u);
    EXPECT_EQ(desc.Techniques, 1u);
    EXPECT_EQ(desc.ConstantBuffers, 1u);
    ID3D10EffectVariable* byName = effect->GetVariableByName("transform");
    EXPECT_EQ(effect->GetVariableByIndex(0), byName);
    // The file spells the semantic in capitals, so this also shows that the lookup ignores case.
    EXPECT_EQ(effect->GetVariableBySemantic("worldviewprojection"), byName);
    EXPECT_EQ(effect->GetVariableByIndex(1), effect->GetVariableByName("colour"));
    D3D10_EFFECT_VARIABLE_DESC vd;
    ASSERT_EQ(byName->GetDesc(&vd), S_OK);
    EXPECT_STREQ(vd.Name, "transform");
    EXPECT_STREQ(vd.Semantic, "WORLDVIEWPROJECTION");
    D3D10_EFFECT_TYPE_DESC td;
    ASSERT_EQ(byName->GetType()->GetDesc(&td), S_OK);
    EXPECT_STREQ(td.TypeName, "float4x4");
    // A float4x4 counts as column-major unless something in the source says otherwise.
    EXPECT_EQ(td.Class, D3D10_SVC_MATRIX_COLUMNS);
    EXPECT_EQ(td.Rows, 4u);
    EXPECT_EQ(td.Columns, 4u);
    EXPECT_EQ(byName->GetParentConstantBuffer(), effect->GetConstantBufferByName("$Globals"));
    EXPECT_EQ(effect->GetTechniqueByName("Solid"), effect->GetTechniqueByIndex(0));
    EXPECT_EQ(effect->GetTechniqueByIndex(0)->GetPassByName("P0"), effect->GetTechniqueByIndex(0)->GetPassByIndex(0));
}

// A failed lookup returns an object whose IsValid is FALSE, never null, so calls can be chained
// without checks. The setters then fail with E_FAIL and a reason that names the interface and the
// method.
TEST_F(EffectApi, MissingObjectsAreInvalidAndEveryOperationFails) {
    auto effect = Load("valid/solid_colour.fx");
    ASSERT_TRUE(effect);
    ID3D10EffectVariable* missing = effect->GetVariableByName("nothing");
    ASSERT_NE(missing, nullptr);
    float sixteen[16] = {};
    int ints[4] = {};
    ID3D10ShaderResourceView* none = nullptr;
    // `valid` is read while the table is being built, whereas `call` runs later inside the loop,
    // after the old reasons have been dropped.
    struct Case {
        const char* name;
        BOOL valid;
        std::function<HRESULT()> call;
        const char* reason;  // each names its interface and setter
    };
    // Runs the same set of setters on any variable that should be invalid. The arguments are
    // ordinary values, so the refusal must come from the variable and not from them.
    auto expectAllFail = [&](ID3D10EffectVariable* v) {
        for (const Case& c :
             {Case{"variable", v->IsValid(), [&] { return v->SetRawValue(sixteen, 0, 4); },
                   "ID3D10EffectVariable::SetRawValue: the variable is invalid"},
              Case{"scalar", v->AsScalar()->IsValid(), [&] { return v->AsScalar()->SetFloat(1); },
                   "ID3D10EffectScalarVariable::SetFloat: the variable is invalid"},
              Case{"int", v->AsScalar()->IsValid(), [&] { return v->AsScalar()->SetInt(1); },
                   "ID3D10EffectScalarVariable::SetInt: the variable is invalid"},
              Case{"vector", v->AsVector()->IsValid(), [&] { return v->AsVector()->SetFloatVector(sixteen); },
                   "ID3D10EffectVectorVariable::SetFloatVector: the variable is invalid"},
              Case{"int vector", v->AsVector()->IsValid(), [&] { return v->AsVector()->SetIntVector(ints); },
                   "ID3D10EffectVectorVariable::SetIntVector: the variable is invalid"},
              Case{"matrix", v->AsMatrix()->IsValid(), [&] { return v->AsMatrix()->SetMatrix(sixteen); },
                   "ID3D10EffectMatrixVariable::SetMatrix: the variable is invalid (no such variable in the effect, "
                   "or not of this type)"},
              Case{"matrix array", v->AsMatrix()->IsValid(),
                   [&] { return v->AsMatrix()->SetMatrixArray(sixteen, 0, 1); },
                   "ID3D10EffectMatrixVariable::SetMatrixArray: the variable is invalid"},
              Case{"resource", v->AsShaderResource()->IsValid(),
                   [&] { return v->AsShaderResource()->SetResource(none); },
                   "ID3D10EffectShaderResourceVariable::SetResource: the variable is invalid"}}) {
            EXPECT_EQ(c.valid, FALSE) << c.name;
            testsupport::ForgetReasons();
            EXPECT_TRUE(testsupport::Refused(c.call(), E_FAIL, c.reason)) << c.name;
        }
    };
    // Four ways to miss: by name, by index, by semantic, and by going on to an element and a
    // member of something already invalid.
    expectAllFail(missing);
    expectAllFail(effect->GetVariableByIndex(99));
    expectAllFail(effect->GetVariableBySemantic("NONE"));
    expectAllFail(missing->GetElement(0)->GetMemberByName("x"));
    EXPECT_FALSE(effect->GetTechniqueByName("none")->IsValid());
    EXPECT_FALSE(effect->GetTechniqueByIndex(3)->GetPassByIndex(0)->IsValid());
    testsupport::ForgetReasons();
    // The technique exists and only the pass index is out of range. Apply must fail and say that
    // nothing is bound.
    EXPECT_TRUE(testsupport::Refused(effect->GetTechniqueByIndex(0)->GetPassByIndex(5)->Apply(0), E_FAIL,
                                     "ID3D10EffectPass::Apply: the pass is invalid (no such pass); nothing is bound"));
    // A view of the wrong kind is invalid too.
    EXPECT_FALSE(effect->GetVariableByName("colour")->AsMatrix()->IsValid());
    EXPECT_FALSE(effect->GetVariableByName("transform")->AsVector()->IsValid());
}

// GetMatrix must return what SetMatrix was given whichever way the variable is packed; the packing
// shows only in the raw bytes. The sixteen distinct values make a swapped row and column visible.
TEST_F(EffectApi, TypedViewsStoreAndReadBackThroughTheirPacking) {
    auto effect = Load("valid/matrix_packing.fx");
    ASSERT_TRUE(effect);
    D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    for (const char* name : {"defaultPacked", "columns", "rows", "rowsByPragma"}) {
        SCOPED_TRACE(name);
        auto v = effect->GetVariableByName(name);
        ASSERT_EQ(v->AsMatrix()->SetMatrix(m), S_OK);
        D3DXMATRIX back;
        ASSERT_EQ(v->AsMatrix()->GetMatrix(back), S_OK);
        EXPECT_TRUE(back == m);
        // Raw values come back as stored, without conversion, so the second float tells the two
        // packings apart.
        float raw[16];
        ASSERT_EQ(v->GetRawValue(raw, 0, sizeof raw), S_OK);
        D3D10_EFFECT_TYPE_DESC td;
        v->GetType()->GetDesc(&td);
        bool rowMajor = td.Class == D3D10_SVC_MATRIX_ROWS;
        EXPECT_EQ(rowMajor, std::string(name) == "rows" || std::string(name) == "rowsByPragma");
        // Column-major storage holds the transpose of the row-major value.
        EXPECT_EQ(raw[1], rowMajor ? 2.0f : 5.0f);
        // The transpose is relative to the caller's matrix, not to the storage, so in either
        // packing _12 reads back as the old _21, which is 5.
        ASSERT_EQ(v->AsMatrix()->SetMatrixTranspose(m), S_OK);
        v->AsMatrix()->GetMatrix(back);
        EXPECT_EQ(back._12, 5.0f);
    }
    auto narrow = effect->GetVariableByName("rowsNarrow")->AsMatrix();  // float3x4: three rows of four
    // SetMatrix takes sixteen floats even for a float3x4. The fourth row, 13 to 16, has nowhere to
    // go, and reading back fills it with zeros.
    ASSERT_EQ(narrow->SetMatrix(m), S_OK);
    D3DXMATRIX back;
    narrow->GetMatrix(back);
    EXPECT_EQ(back._34, 12.0f);
    EXPECT_EQ(back._41, 0.0f);  // no fourth row
    float tooMuch[32] = {};
    testsupport::ForgetReasons();
    // The range would end at 60 + 8 = 68, beyond the 64 bytes of a 4x4 matrix. The source array is
    // large enough, so it is the variable's size that decides.
    EXPECT_TRUE(testsupport::Refused(effect->GetVariableByName("rows")->SetRawValue(tooMuch, 60, 8), E_INVALIDARG,
                                     "ID3D10EffectVariable::SetRawValue: 'rows': ByteOffset 60 and ByteCount 8 do not "
                                     "fit in its 64 bytes"));
}

TEST_F(EffectApi, ScalarsVectorsArraysAndStructsConvertAndBoundTheirRanges) {
    auto effect = Load("valid/structs_and_arrays.fx");
    ASSERT_TRUE(effect);
    auto count = effect->GetVariableByName("count")->AsScalar();
    int i = 0;
    ASSERT_EQ(count->GetInt(&i), S_OK);
    EXPECT_EQ(i, -2);  // from the file
    // Setting a float on an int variable converts the number and drops the fraction: 7.9 becomes
    // 7. The bits are not copied.
    ASSERT_EQ(count->SetFloat(7.9f), S_OK);
    count->GetInt(&i);
    EXPECT_EQ(i, 7);
    auto enabled = effect->GetVariableByName("enabled")->AsScalar();
    BOOL b = TRUE;
    enabled->GetBool(&b);
    EXPECT_EQ(b, FALSE);
    // A nonzero integer set on a bool reads back as TRUE, that is 1, and not as the 5 that was
    // written.
    enabled->SetInt(5);
    enabled->GetBool(&b);
    EXPECT_EQ(b, TRUE);
    auto weights = effect->GetVariableByName("weights")->AsScalar();
    float w[4];
    ASSERT_EQ(weights->GetFloatArray(w, 0, 4), S_OK);
    EXPECT_EQ(w[3], 0.4f);
    const float two[2] = {8, 9};
    testsupport::ForgetReasons();
    // Offset and count are in elements here: 3 + 2 = 5 passes the end of an array of four, and the
    // call is refused as a whole. The next call, 2 + 2 = 4, just fits.
    EXPECT_TRUE(
        testsupport::Refused(weights->SetFloatArray(two, 3, 2), E_INVALIDARG,
                             "ID3D10EffectScalarVariable::SetFloatArray: 'weights': Offset 3 and Count 2 do not "
                             "fit in its 4 elements"));
    ASSERT_EQ(weights->SetFloatArray(two, 2, 2), S_OK);
    float element = 0;
    // An element is a view into its array, so it sees what was written through the whole: offset 2
    // received 8 and offset 3 received 9.
    effect->GetVariableByName("weights")->GetElement(3)->AsScalar()->GetFloat(&element);
    EXPECT_EQ(element, 9.0f);
    auto offsets = effect->GetVariableByName("offsets")->AsVector();
    // Vector arrays are passed with four floats to a vector, whatever the variable's width. For a
    // float2 the third and fourth are skipped, so the 99s must not show up anywhere. Starting at
    // element 1, element 1 becomes (1, 2) and element 2 becomes (3, 4).
    const float vectors[8] = {1, 2, 99, 99, 3, 4, 99, 99};
    ASSERT_EQ(offsets->SetFloatVectorArray(vectors, 1, 2), S_OK);
    // Left without initial values on purpose of the check below: GetFloatVector has to write the
    // components a float2 lacks, as zeros.
    float read[4];
    effect->GetVariableByName("offsets")->GetElement(2)->AsVector()->GetFloatVector(read);
    EXPECT_EQ(read[0], 3.0f);
    EXPECT_EQ(read[2], 0.0f);  // a float2 has no third component
    // Path into an array of structs: the element first, then its member, then the scalar view.
    auto light = effect->GetVariableByName("lights")->GetElement(1);
    float intensity = 0;
    light->GetMemberByName("intensity")->AsScalar()->GetFloat(&intensity);
    EXPECT_EQ(intensity, 0.5f);
    D3D10_EFFECT_TYPE_DESC td;
    // Elements and Members describe different things: two structs in the array, three fields in
    // each. Member indices start at 0, so index 2 is the last field.
    effect->GetVariableByName("lights")->GetType()->GetDesc(&td);
    EXPECT_EQ(td.Class, D3D10_SVC_STRUCT);
    EXPECT_EQ(td.Elements, 2u);
    EXPECT_EQ(td.Members, 3u);
    EXPECT_STREQ(effect->GetVariableByName("lights")->GetType()->GetMemberName(2), "colour");
}

// Annotations are reached through the same variable interfaces as effect variables, on variables,
// techniques and passes alike. They can be found by name or by index, and they can be read but not
// set.
TEST_F(EffectApi, AnnotationsAreReadable) {
    auto effect = Load("valid/annotations.fx");
    ASSERT_TRUE(effect);
    auto exposure = effect->GetVariableByName("exposure");
    LPCSTR text = nullptr;
    ASSERT_EQ(exposure->GetAnnotationByName("UIName")->AsString()->GetString(&text), S_OK);
    EXPECT_STREQ(text, "Exposure");
    float max = 0;
    ASSERT_EQ(exposure->GetAnnotationByIndex(2)->AsScalar()->GetFloat(&max), S_OK);
    EXPECT_EQ(max, 4.0f);
    testsupport::ForgetReasons();
    // Index 2 is the annotation called UIMax, as the reason shows. It is valid and of the right
    // type, so the refusal rests only on its being an annotation.
    EXPECT_TRUE(testsupport::Refused(exposure->GetAnnotationByIndex(2)->AsScalar()->SetFloat(1), E_FAIL,
                                     "ID3D10EffectScalarVariable::SetFloat: 'UIMax' is read-only (an annotation)"));
    auto technique = effect->GetTechniqueByIndex(0);
    int order = 0;
    technique->GetAnnotationByName("Order")->AsScalar()->GetInt(&order);
    EXPECT_EQ(order, 2);
    D3D10_PASS_DESC pd;
    technique->GetPassByIndex(0)->GetDesc(&pd);
    EXPECT_EQ(pd.Annotations, 2u);
    float weight = 0;
    technique->GetPassByIndex(0)->GetAnnotationByName("Weight")->AsScalar()->GetFloat(&weight);
    EXPECT_EQ(weight, 0.75f);
}

TEST_F(EffectApi, AToolExportsAnnotationsReadWithTheirTypes) {
    auto effect = Load("valid/tool_export.fx");
    ASSERT_TRUE(effect);
    // Returns a marker text when the value is not a string, so a failed read shows up as an
    // ordinary mismatch in the comparison.
    auto text = [](ID3D10EffectVariable* v) {
        LPCSTR s = nullptr;
        return v->AsString()->GetString(&s) == S_OK ? std::string(s) : std::string("(not a string)");
    };
    LPCSTR description = nullptr;
    ASSERT_EQ(effect->GetVariableByName("Description")->AsString()->GetString(&description), S_OK);
    EXPECT_STREQ(description, "A metal surface in three layers");  // adjacent literals over two lines

    auto light = effect->GetVariableByName("LightDir");
    D3D10_EFFECT_VARIABLE_DESC vd;
    ASSERT_EQ(light->GetDesc(&vd), S_OK);
    EXPECT_EQ(vd.Annotations, 3u);
    EXPECT_EQ(text(light->GetAnnotationByName("UIName")), "Brushed metal");  // (MATERIAL_NAME)
    EXPECT_EQ(text(light->GetAnnotationByIndex(1)), "World");
    // Zeroed because a shorter vector may be read into it. The array is used again for the tint
    // and for the technique's colour.
    float vector[4] = {};
    ASSERT_EQ(light->GetAnnotationByName("Default")->AsVector()->GetFloatVector(vector), S_OK);
    EXPECT_EQ(vector[1], -1.0f);
    EXPECT_FALSE(light->GetAnnotationByName("Missing")->IsValid());
    // Three annotations have the indices 0 to 2, so 3 is the first one out of range.
    EXPECT_FALSE(light->GetAnnotationByIndex(3)->IsValid());

    auto gloss = effect->GetVariableByName("Gloss");
    float f = 0;
    int i = 0;
    EXPECT_EQ(text(gloss->GetAnnotationByName("UIName")), "Gloss factor");
    // Annotation values may be constant expressions over the file's constants: with 128 as the
    // maximum, the step is 128 / 64 = 2 and the variable's own initial value is 128 / 4 = 32.
    gloss->GetAnnotationByName("UIMax")->AsScalar()->GetFloat(&f);
    EXPECT_EQ(f, 128.0f);  // a static const
    gloss->GetAnnotationByName("UIStep")->AsScalar()->GetFloat(&f);
    EXPECT_EQ(f, 2.0f);  // kMaxGloss / 64
    gloss->GetAnnotationByName("UIOrder")->AsScalar()->GetInt(&i);
    EXPECT_EQ(i, 7);
    gloss->AsScalar()->GetFloat(&f);
    EXPECT_EQ(f, 32.0f);  // the initial value kMaxGloss / 4

    auto tint = effect->GetVariableByName("LayerTint");
    D3D10_EFFECT_TYPE_DESC td;
    tint->GetType()->GetDesc(&td);
    // The array size is a named constant. Its value 3 is also behind the range checked further
    // down, where 3 + 1 = 4.
    EXPECT_EQ(td.Elements, 3u);  // [kLayers]
    tint->GetElement(2)->AsVector()->GetFloatVector(vector);
    EXPECT_EQ(vector[2], 0.25f);
    EXPECT_EQ(text(tint->GetAnnotationByName("UIName")), "Group: Layers");
    // An annotation can be an array itself. It has a type with an element count, can be read as a
    // whole, and gives single elements, just like a variable.
    auto weights = tint->GetAnnotationByName("Weights");
    weights->GetType()->GetDesc(&td);
    EXPECT_EQ(td.Elements, 3u);
    float w[3] = {};
    ASSERT_EQ(weights->AsScalar()->GetFloatArray(w, 0, 3), S_OK);
    EXPECT_EQ(w[1], 0.3f);
    weights->GetElement(2)->AsScalar()->GetFloat(&f);
    EXPECT_EQ(f, 0.2f);

    BOOL b = FALSE;
    effect->GetVariableByName("UseFresnel")->GetAnnotationByName("Default")->AsScalar()->GetBool(&b);
    EXPECT_EQ(b, TRUE);
    // Objects that hold no numbers can be annotated as well: besides this matrix, the sampler and
    // the texture below carry annotations of their own.
    effect->GetVariableByName("WorldViewProj")->GetAnnotationByName("UIHidden")->AsScalar()->GetBool(&b);
    EXPECT_EQ(b, TRUE);  // TRUE, as state blocks spell it
    effect->GetVariableByName("BaseSampler")->GetAnnotationByName("UIHidden")->AsScalar()->GetBool(&b);
    EXPECT_EQ(b, FALSE);
    int range[4] = {};
    effect->GetVariableByName("Quality")->GetAnnotationByName("Range")->AsVector()->GetIntVector(range);
    EXPECT_EQ(range[1], 4);  // kLayers + 1
    EXPECT_EQ(text(effect->GetVariableByName("BaseMap")->GetAnnotationByName("ResourceName")), "metal_base.dds");

    // Annotations of the technique and of its passes are separate sets, each counted in its own
    // description.
    auto technique = effect->GetTechniqueByIndex(0);
    D3D10_TECHNIQUE_DESC tdesc;
    technique->GetDesc(&tdesc);
    EXPECT_EQ(tdesc.Annotations, 3u);
    technique->GetAnnotationByName("Colour")->AsVector()->GetFloatVector(vector);
    EXPECT_EQ(vector[2], 0.25f);
    D3D10_PASS_DESC pd;
    technique->GetPassByIndex(1)->GetDesc(&pd);
    EXPECT_EQ(pd.Annotations, 2u);
    EXPECT_EQ(text(technique->GetPassByIndex(1)->GetAnnotationByName("Blend")), "Additive");
    technique->GetPassByIndex(0)->GetAnnotationByIndex(1)->AsScalar()->GetFloat(&f);
    EXPECT_EQ(f, 0.5f);
}

// A pass description gives an application what it needs without applying the pass: the input
// signature for making a layout, and the stencil reference, blend factor and sample mask from the
// pass's state calls.
TEST_F(EffectApi, PassDescriptionCarriesTheSignatureAndTheBlendAndStencilSettings) {
    auto effect = Load("valid/state_blocks.fx");
    ASSERT_TRUE(effect);
    auto technique = effect->GetTechniqueByIndex(0);
    D3D10_PASS_DESC opaque, glow;
    technique->GetPassByIndex(0)->GetDesc(&opaque);
    technique->GetPassByIndex(2)->GetDesc(&glow);
    EXPECT_STREQ(opaque.Name, "Opaque");
    EXPECT_EQ(opaque.StencilRef, 3u);
    EXPECT_EQ(glow.SampleMask, 0x1u);
    EXPECT_EQ(glow.BlendFactor[0], 1.0f);
    ASSERT_NE(opaque.pIAInputSignature, nullptr);
    // Position takes twelve bytes from offset 0, so the texture coordinate begins at 12.
    D3D10_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D10_INPUT_PER_VERTEX_DATA, 0}};
    // The signature is handed to the device as plain bytes with a size, so this also checks that
    // what the effect produces is what the device accepts.
    ID3D10InputLayout* layout = nullptr;
    ASSERT_EQ(device->CreateInputLayout(elements, 2, opaque.pIAInputSignature, opaque.IAInputSignatureSize, &layout),
              S_OK);
    layout->Release();
    // Without TEXCOORD0 the layout does not satisfy the vertex shader.
    EXPECT_EQ(device->CreateInputLayout(elements, 1, opaque.pIAInputSignature, opaque.IAInputSignatureSize, &layout),
              E_INVALIDARG);
}

// SetResource has to keep the view alive after the caller lets go of it, and the effect has to
// release it when it is destroyed itself.
TEST_F(EffectApi, TheEffectHoldsAReferenceOnItsTextures) {
    auto effect = Load("valid/cube_reflection.fx");
    ASSERT_TRUE(effect);
    auto target = MakeTarget(4, 4);
    D3D10_SHADER_RESOURCE_VIEW_DESC sd = {};
    sd.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    sd.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE2D;
    sd.Texture2D.MipLevels = 1;
    ID3D10ShaderResourceView* view = nullptr;
    ASSERT_EQ(device->CreateShaderResourceView(target.texture.get(), &sd, &view), S_OK);
    auto variable = effect->GetVariableByName("environment")->AsShaderResource();
    ASSERT_EQ(variable->SetResource(view), S_OK);
    // Counted while the test and the effect both hold the view. The number is compared only with
    // itself, because other views may be alive at the same time.
    int views = platform::LiveObjectCount("ID3D10ShaderResourceView");
    view->Release();
    EXPECT_EQ(platform::LiveObjectCount("ID3D10ShaderResourceView"), views);
    ID3D10ShaderResourceView* back = nullptr;
    // GetResource hands out a further reference, which is released again below. Without that
    // release the view would outlive the effect and the last count would not drop.
    ASSERT_EQ(variable->GetResource(&back), S_OK);
    EXPECT_EQ(back, view);
    back->Release();
    // Gives up the effect and with it the last reference to the view, so exactly one view fewer
    // remains.
    effect.Reset();
    EXPECT_EQ(platform::LiveObjectCount("ID3D10ShaderResourceView"), views - 1);
}

// An include handler over files in memory that records every call.
class RecordingInclude final : public ID3D10Include {
public:
    // Contents by the name used in the directive. Open hands out pointers into these strings, so
    // they must not be changed or removed while a compilation is using them.
    std::map<std::string, std::string> files;
    struct Call {
        D3D10_INCLUDE_TYPE type;
        std::string name;
        // The data pointer of the including file, or null when the directive stands in the main
        // source.
        LPCVOID parent;
    };
    std::vector<Call> opens;
    std::vector<LPCVOID> closes;

    // The call is recorded before the lookup, so refused requests appear in `opens` as well. The
    // type and the parent are only recorded; the name alone decides which file is returned.
    HRESULT Open(D3D10_INCLUDE_TYPE type, LPCSTR name, LPCVOID parent, LPCVOID* data, UINT* bytes) override {
        opens.push_back({type, name, parent});
        auto it = files.find(name);
        if (it == files.end()) return E_FAIL;
        *data = it->second.data();
        *bytes = static_cast<UINT>(it->second.size());
        return S_OK;
    }
    // There is nothing to free, since `files` owns the data. The pointers are kept so that a test
    // can check the order of closing.
    HRESULT Close(LPCVOID data) override {
        closes.push_back(data);
        return S_OK;
    }
};

// The C++ literal leaves two backslashes in the effect's text, and the map keys are written the
// same way. The name must reach the handler unchanged, without the pair being turned into one.
// COLOUR comes from the first include and SCALE from the caller's macros, so the shader compiles
// only if both arrive.
constexpr const char* kIncludingEffect =
    "#include \"Parts\\\\Colour.fxh\"\n"
    "#include <Shared.fxh>\n"
    "float4 VS(float4 p : POSITION) : SV_Position { return p; }\n"
    "float4 PS() : SV_Target { return COLOUR * SCALE; }\n"
    "technique10 T { pass P { SetVertexShader(CompileShader(vs_4_0, VS())); "
    "SetPixelShader(CompileShader(ps_4_0, PS())); } }\n";

TEST_F(EffectApi, TheCallersIncludeHandlerIsAskedForEveryIncludeWithItsTypeAndParent) {
    RecordingInclude include;
    include.files["Parts\\\\Colour.fxh"] = "#include \"Inner.fxh\"\n#define COLOUR float4(INNER, 1)\n";
    include.files["Inner.fxh"] = "#define INNER 0.5, 0.25, 1\n";
    include.files["Shared.fxh"] = "// nothing but a comment\n";
    // The list has no count; an entry with a null name ends it.
    const D3D10_SHADER_MACRO macros[] = {{"SCALE", "2"}, {nullptr, nullptr}};
    ID3D10Effect* effect = nullptr;
    ID3D10Blob* errors = nullptr;
    HRESULT hr = D3DX10CreateEffectFromMemory(kIncludingEffect, std::strlen(kIncludingEffect), "memory.fx", macros,
                                              &include, "fx_4_0", D3D10_SHADER_ENABLE_STRICTNESS, 0, device, nullptr,
                                              nullptr, &effect, &errors, nullptr);
    ASSERT_EQ(hr, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    auto held = Com<ID3D10Effect>::Adopt(effect);
    // Includes are opened depth first: Colour, then Inner from within it, then Shared. Shared
    // holds nothing but a comment and is asked for all the same.
    ASSERT_EQ(include.opens.size(), 3u);
    // A file is identified by the address of its data, so this pointer must equal the parent
    // reported for Inner and the second one closed.
    const void* colour = include.files["Parts\\\\Colour.fxh"].data();
    EXPECT_EQ(include.opens[0].type, D3D10_INCLUDE_LOCAL);
    EXPECT_EQ(include.opens[0].name, "Parts\\\\Colour.fxh");  // as written
    EXPECT_EQ(include.opens[0].parent, nullptr);
    EXPECT_EQ(include.opens[1].name, "Inner.fxh");
    EXPECT_EQ(include.opens[1].parent, colour);  // the data of the file that includes it
    EXPECT_EQ(include.opens[2].type, D3D10_INCLUDE_SYSTEM);
    EXPECT_EQ(include.opens[2].parent, nullptr);
    // Each file is closed once, after the files it includes.
    EXPECT_EQ(include.closes,
              (std::vector<LPCVOID>{include.files["Inner.fxh"].data(), colour, include.files["Shared.fxh"].data()}));
}

TEST_F(EffectApi, AnIncludeTheHandlerRefusesIsAnErrorAtTheDirective) {
    RecordingInclude include;
    include.files["Parts\\\\Colour.fxh"] = "#define COLOUR 1\n";
    ID3D10Effect* effect = nullptr;
    ID3D10Blob* errors = nullptr;
    EXPECT_EQ(D3DX10CreateEffectFromMemory(kIncludingEffect, std::strlen(kIncludingEffect), nullptr, nullptr, &include,
                                           "fx_4_0", 0, 0, device, nullptr, nullptr, &effect, &errors, nullptr),
              E_FAIL);
    EXPECT_EQ(effect, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(errors->GetBufferPointer())),
              "memory(2,1): error: the include handler cannot open 'Shared.fxh' (E_FAIL)\n");
    errors->Release();
    EXPECT_EQ(include.closes.size(), 1u);  // the one that opened
}

// Each way of asking for a pool must fail with E_NOTIMPL and say why in the error blob, leaving
// the output pointer null.
TEST_F(EffectApi, PoolsAndChildEffectsAreRefusedWithTheReason) {
    struct Case {
        const char* name;
        std::function<HRESULT(ID3D10Blob**)> call;
        const char* text;
    };
    const std::string path = Fixture("valid/solid_colour.fx");
    // Both outputs start as pointers that are not null, so the checks at the end show that the
    // refusing calls cleared them.
    ID3D10EffectPool* pool = reinterpret_cast<ID3D10EffectPool*>(1);
    ID3D10Effect* effect = reinterpret_cast<ID3D10Effect*>(1);
    const Case cases[] = {
        {"PoolFromFile",
         [&](ID3D10Blob** e) {
             return D3DX10CreateEffectPoolFromFileA(path.c_str(), nullptr, nullptr, "fx_4_0", 0, 0, device, nullptr,
                                                    &pool, e, nullptr);
         },
         "error: effect pools are not supported: shared variables could not be kept in step between effects"},
        {"PoolFromMemory",
         [&](ID3D10Blob** e) {
             // The text "x" is no effect at all, yet the answer is about pools: the refusal does
             // not depend on the source.
             return D3DX10CreateEffectPoolFromMemory("x", 1, "pool.fx", nullptr, nullptr, "fx_4_0", 0, 0, device,
                                                     nullptr, &pool, e, nullptr);
         },
         "pool.fx: error: effect pools are not supported"},
        {"EffectWithAPool",
         [&](ID3D10Blob** e) {
             // The pool pointer is a made-up number with no object behind it, so the call must
             // refuse it on being non-null, without using it.
             return D3DX10CreateEffectFromFileA(path.c_str(), nullptr, nullptr, "fx_4_0", 0, 0, device,
                                                reinterpret_cast<ID3D10EffectPool*>(8), nullptr, &effect, e, nullptr);
         },
         "error: effect pools are not supported; build the effect without one"},
        {"ChildEffect",
         [&](ID3D10Blob** e) {
             // The flag goes in the effect flags, the parameter after the shader flags, and no
             // pool is given with it.
             return D3DX10CreateEffectFromFileA(path.c_str(), nullptr, nullptr, "fx_4_0", 0,
                                                D3D10_EFFECT_COMPILE_CHILD_EFFECT, device, nullptr, nullptr, &effect, e,
                                                nullptr);
         },
         "error: D3D10_EFFECT_COMPILE_CHILD_EFFECT needs an effect pool, which is not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ID3D10Blob* errors = nullptr;
        EXPECT_EQ(c.call(&errors), E_NOTIMPL);
        // Asserted because the text is read next; a refusal without a blob would give the caller
        // no reason.
        ASSERT_NE(errors, nullptr);
        EXPECT_NE(std::string(static_cast<const char*>(errors->GetBufferPointer())).find(c.text), std::string::npos)
            << static_cast<const char*>(errors->GetBufferPointer());
        errors->Release();
    }
    EXPECT_EQ(pool, nullptr);
    EXPECT_EQ(effect, nullptr);
}

}  // namespace
