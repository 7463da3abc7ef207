// The main program Orchelin: the application object runs the event loop; everything else starts
// from the events its constructor posts.

#include "orchelin/BrevixApp.h"

int main(int argc, char** argv)
{
    BrevixApp app(argc, argv);
    return app.exec();
}
