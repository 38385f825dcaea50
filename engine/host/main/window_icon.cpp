/*
 * Decodes the linked-in icon bytes to four-channel pixels and hands them to GLFW as the only icon
 * candidate.
 */
#include "engine/host/main/window_icon.h"

#include <GLFW/glfw3.h>
#include <stb/stb_image.h>

bool SetWindowIcon(GLFWwindow* window)
{
    if (window == nullptr || g_window_icon_image_size == 0 || g_window_icon_image_size > 0x7FFFFFFF)
    {
        return false;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(g_window_icon_image, static_cast<int>(g_window_icon_image_size),
                                            &width, &height, &channels, 4);
    if (pixels == nullptr)
    {
        return false;
    }
    GLFWimage image;
    image.width = width;
    image.height = height;
    image.pixels = pixels;
    glfwSetWindowIcon(window, 1, &image);
    // GLFW has copied the pixels by the time glfwSetWindowIcon returns, so the decoded buffer can
    // go here.
    stbi_image_free(pixels);
    return true;
}
