// A lit mesh: the material's colour, times its texture where it has one, under one directional light.

matrix worldViewProjection;
matrix world;
float4 materialColor;
float textured;  // 1 when diffuseMap holds the material's texture, 0 when the material has none
Texture2D diffuseMap;

SamplerState pointWrap
{
    Filter = MIN_MAG_MIP_POINT;
    AddressU = Wrap;
    AddressV = Wrap;
};

struct Vertex
{
    float3 position : POSITION;
    float3 normal : NORMAL;
    float2 texcoord : TEXCOORD0;
};

struct Pixel
{
    float4 position : SV_Position;
    float3 normal : NORMAL;
    float2 texcoord : TEXCOORD0;
};

Pixel Transform(Vertex input)
{
    Pixel output;
    output.position = mul(float4(input.position, 1.0f), worldViewProjection);
    output.normal = mul(input.normal, (float3x3)world);
    output.texcoord = input.texcoord;
    return output;
}

float4 Light(Pixel input) : SV_Target
{
    float3 towardsLight = normalize(float3(-0.4f, 1.0f, -0.7f));
    float lit = 0.3f + 0.7f * saturate(dot(normalize(input.normal), towardsLight));
    float4 color = materialColor;
    if (textured > 0.5f)
        color *= diffuseMap.Sample(pointWrap, input.texcoord);
    return float4(color.rgb * lit, 1.0f);
}

RasterizerState backFacesCulled
{
    CullMode = Back;
};

DepthStencilState depthTest
{
    DepthEnable = TRUE;
    DepthWriteMask = ALL;
    DepthFunc = LESS;
};

technique10 Lit
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, Transform()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, Light()));
        SetRasterizerState(backFacesCulled);
        SetDepthStencilState(depthTest, 0);
    }
}
