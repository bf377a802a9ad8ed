// The room, its cube map and the mirror object.
//   pass 0: every room triangle into all six cube faces in one draw (the geometry shader picks the slice);
//   pass 1: the object, reflecting the cube map, with a highlight and a tint per subset;
//   pass 2: the room seen from the camera.
// Matrices are row-vector matrices: a point is mul(point, matrix).

float4x4 transformMatrix;
float4x4 worldMatrix;
float4x4 transformMatrixArr[6];
float4 lightDirection = float4(0.0f, -0.5f, 1.0f, 0.0f);
float4 eyePosition = float4(0.0f, 0.0f, -50.0f, 1.0f);
Texture2D diffuseMap;
TextureCube diffuseMapArray;
int face;

// The room's textures are seen at about their own size or a little smaller, where blending two mip
// levels changes little that shows, and costs the rasteriser a second set of texel reads.
SamplerState linearWrap
{
    Filter = MIN_MAG_LINEAR_MIP_POINT;
    AddressU = WRAP;
    AddressV = WRAP;
};

SamplerState linearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = CLAMP;
    AddressV = CLAMP;
    AddressW = CLAMP;
};

// Every pass sets all of its states, so none depends on what was bound before it.
RasterizerState solidBackFaces
{
    FillMode = SOLID;
    CullMode = BACK;
    FrontCounterClockwise = FALSE;
    DepthClipEnable = TRUE;
};

DepthStencilState depthTest
{
    DepthEnable = TRUE;
    DepthWriteMask = ALL;
    DepthFunc = LESS;
    StencilEnable = FALSE;
};

BlendState noBlending
{
    BlendEnable[0] = FALSE;
    RenderTargetWriteMask[0] = 0x0F;
};

// Untextured surfaces show as this plain, light grey.
static const float3 untexturedColour = float3(0.62f, 0.62f, 0.6f);
static const float ambient = 0.45f;

// A slight tint per object subset, so that its parts (body, lid, handle, spout) tell apart.
static const float3 subsetTints[4] = {
    float3(1.0f, 1.0f, 1.0f),
    float3(1.0f, 0.86f, 0.6f),
    float3(1.0f, 0.76f, 0.68f),
    float3(0.78f, 0.88f, 1.0f),
};

struct MeshVertex
{
    float3 position : POSITION;
    float3 normal : NORMAL;
    float2 texcoord : TEXCOORD0;
};

struct WorldVertex
{
    float4 position : POSITION;
    float3 normal : NORMAL;
    float2 texcoord : TEXCOORD0;
};

struct RoomPixel
{
    float4 position : SV_POSITION;
    float3 normal : NORMAL;
    float2 texcoord : TEXCOORD0;
};

struct CubePixel
{
    float4 position : SV_POSITION;
    float3 normal : NORMAL;
    float2 texcoord : TEXCOORD0;
    uint slice : SV_RenderTargetArrayIndex;
};

struct MirrorPixel
{
    float4 position : SV_POSITION;
    float3 worldPosition : TEXCOORD1;
    float3 normal : NORMAL;
};

float3 TowardsLight()
{
    return -normalize(lightDirection.xyz);
}

float3 SurfaceColour(float2 texcoord)
{
    // A null texture reads as zero. The room's images never hold pure black, so a black texel means
    // that the subset has no texture.
    float4 texel = diffuseMap.Sample(linearWrap, texcoord);
    float bound = step(1.0f / 255.0f, texel.a) * step(1.0f / 255.0f, max(texel.r, max(texel.g, texel.b)));
    return lerp(untexturedColour, texel.rgb, bound);
}

float4 LitRoom(float3 normal, float2 texcoord)
{
    float diffuse = saturate(dot(normalize(normal), TowardsLight()));
    return float4(SurfaceColour(texcoord) * (ambient + (1.0f - ambient) * diffuse), 1.0f);
}

// Pass 0 ---------------------------------------------------------------------------------------------

WorldVertex CubeVS(MeshVertex input)
{
    WorldVertex output;
    output.position = mul(float4(input.position, 1.0f), worldMatrix);
    output.normal = mul(input.normal, (float3x3)worldMatrix);
    output.texcoord = input.texcoord;
    return output;
}

[maxvertexcount(18)]
void CubeGS(triangle WorldVertex input[3], inout TriangleStream<CubePixel> stream)
{
    [unroll]
    for (uint slice = 0; slice < 6; ++slice)
    {
        [unroll]
        for (uint corner = 0; corner < 3; ++corner)
        {
            CubePixel output;
            output.position = mul(input[corner].position, transformMatrixArr[slice]);
            output.normal = input[corner].normal;
            output.texcoord = input[corner].texcoord;
            output.slice = slice;
            stream.Append(output);
        }
        stream.RestartStrip();
    }
}

// Pass 0 and pass 2 ----------------------------------------------------------------------------------

float4 RoomPS(RoomPixel input) : SV_Target
{
    return LitRoom(input.normal, input.texcoord);
}

// Pass 1 ---------------------------------------------------------------------------------------------

MirrorPixel MirrorVS(MeshVertex input)
{
    MirrorPixel output;
    output.position = mul(float4(input.position, 1.0f), transformMatrix);
    output.worldPosition = mul(float4(input.position, 1.0f), worldMatrix).xyz;
    output.normal = mul(input.normal, (float3x3)worldMatrix);
    return output;
}

float4 MirrorPS(MirrorPixel input) : SV_Target
{
    float3 normal = normalize(input.normal);
    float3 view = normalize(input.worldPosition - eyePosition.xyz);
    // The cube map was taken from the origin, where the object stands.
    float3 reflected = reflect(view, normal);
    float3 mirrored = diffuseMapArray.Sample(linearClamp, reflected).rgb;
    float highlight = pow(saturate(dot(reflected, TowardsLight())), 48.0f);
    float3 tint = subsetTints[(uint)face % 4];
    return float4(mirrored * tint * 0.92f + highlight * 0.8f, 1.0f);
}

// Pass 2 ---------------------------------------------------------------------------------------------

RoomPixel RoomVS(MeshVertex input)
{
    RoomPixel output;
    output.position = mul(float4(input.position, 1.0f), transformMatrix);
    output.normal = mul(input.normal, (float3x3)worldMatrix);
    output.texcoord = input.texcoord;
    return output;
}

technique10 MirrorRoom
{
    pass CubeFaces
    {
        SetVertexShader(CompileShader(vs_4_0, CubeVS()));
        SetGeometryShader(CompileShader(gs_4_0, CubeGS()));
        SetPixelShader(CompileShader(ps_4_0, RoomPS()));
        SetRasterizerState(solidBackFaces);
        SetDepthStencilState(depthTest, 0);
        SetBlendState(noBlending, float4(0.0f, 0.0f, 0.0f, 0.0f), 0xFFFFFFFF);
    }

    pass Mirror
    {
        SetVertexShader(CompileShader(vs_4_0, MirrorVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, MirrorPS()));
        SetRasterizerState(solidBackFaces);
        SetDepthStencilState(depthTest, 0);
        SetBlendState(noBlending, float4(0.0f, 0.0f, 0.0f, 0.0f), 0xFFFFFFFF);
    }

    pass Room
    {
        SetVertexShader(CompileShader(vs_4_0, RoomVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, RoomPS()));
        SetRasterizerState(solidBackFaces);
        SetDepthStencilState(depthTest, 0);
        SetBlendState(noBlending, float4(0.0f, 0.0f, 0.0f, 0.0f), 0xFFFFFFFF);
    }
}
