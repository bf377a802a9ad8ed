// A triangle with one colour per corner, blended across its face. The positions are already in clip
// space, so the vertex shader only passes them on.

struct Vertex
{
    float3 position : POSITION;
    float4 color : COLOR;
};

struct Pixel
{
    float4 position : SV_Position;
    float4 color : COLOR;
};

Pixel PassOn(Vertex input)
{
    Pixel output;
    output.position = float4(input.position, 1.0f);
    output.color = input.color;
    return output;
}

float4 Shade(Pixel input) : SV_Target
{
    return input.color;
}

technique10 Colours
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, PassOn()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, Shade()));
    }
}
